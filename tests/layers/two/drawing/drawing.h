// the database
