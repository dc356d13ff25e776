# The layer check, run as a script at build time:
#   cmake -DSOURCE_DIR=<tree> -DSTAMP=<file> -P layer_check.cmake
#
# Every folder of the program may include headers of its own folder and of
# the folders below it in VNTDOT_LAYERS, never of one above it. The kernel's
# own headers are private to kernel/: everything above reaches the kernel
# through gfx/. Each folder's library must also link exactly the libraries
# of the folders it includes (vnt_<folder>), so that the link lines show the
# same layering as the includes, and each folder builds one library. Any breach fails the build; the stamp file
# is written only when the tree passes.
#
# data/ holds the shipped kernel files and the tables written once for the
# build and the program (the font table); anyone may include those, and
# there is no library to link. Folders of the order that do not exist yet
# are accepted as they come.
# tools/ sits on top of the program's folders (it may use any of them but
# the kernel's private headers); tests/ and bench/ are not checked, since
# they look inside the layers they test.

cmake_minimum_required(VERSION 3.22)

set(VNTDOT_LAYERS data platform gfx kernel support geom drawing ui config render print app tools)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "layer check: SOURCE_DIR not given")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

set(breaches "")

# The folders `folder` may include: itself and every folder below it, the
# kernel only from itself.
function(allowed_folders folder out)
  set(allowed "")
  foreach(layer ${VNTDOT_LAYERS})
    if(layer STREQUAL folder)
      break()
    endif()
    if(NOT layer STREQUAL "kernel")
      list(APPEND allowed ${layer})
    endif()
  endforeach()
  list(APPEND allowed ${folder})
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

# Every folder of the tree that a quoted include can name.
file(GLOB tree_entries RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
set(tree_folders "")
foreach(entry ${tree_entries})
  if(IS_DIRECTORY ${SOURCE_DIR}/${entry})
    list(APPEND tree_folders ${entry})
  endif()
endforeach()

foreach(folder ${VNTDOT_LAYERS})
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${folder})
    continue()
  endif()
  allowed_folders(${folder} allowed)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  set(included "")
  foreach(source ${sources})
    file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
      if(NOT header MATCHES "/")
        continue()
      endif()
      string(REGEX REPLACE "/.*$" "" target_folder "${header}")
      if(NOT target_folder IN_LIST tree_folders AND NOT target_folder IN_LIST VNTDOT_LAYERS)
        continue()
      endif()
      list(FIND allowed ${target_folder} position)
      if(position EQUAL -1)
        string(REPLACE ";" "/ " shown "${allowed}")
        list(APPEND breaches
          "${source} includes \"${header}\": ${folder}/ may include only ${shown}/")
      elseif(NOT target_folder STREQUAL folder)
        list(APPEND included ${target_folder})
      endif()
    endforeach()
  endforeach()

  # The folder's library and what it links (tools/ builds one library per
  # tool and is left out).
  set(lists_file ${SOURCE_DIR}/${folder}/CMakeLists.txt)
  if(folder STREQUAL "tools" OR NOT EXISTS ${lists_file})
    continue()
  endif()
  file(READ ${lists_file} lists_text)
  string(REGEX MATCHALL "add_library\\([a-z_]+" libraries "${lists_text}")
  list(LENGTH libraries library_count)
  if(library_count GREATER 1)
    string(REPLACE "add_library(" "" libraries "${libraries}")
    string(REPLACE ";" ", " libraries "${libraries}")
    list(APPEND breaches "${folder}/ builds ${library_count} libraries (${libraries}), not one")
  endif()
  string(REGEX MATCH "target_link_libraries\\(vnt_${folder}[ \t\n]+(PUBLIC|INTERFACE|PRIVATE)[^)]*\\)"
         link_call "${lists_text}")
  string(REGEX MATCHALL "vnt_[a-z_]+" linked "${link_call}")
  list(REMOVE_ITEM linked vnt_${folder})
  # The kernel implements gfx/ and links it no more than gfx/ links itself;
  # gfx/ links the kernel that implements it.
  list(REMOVE_ITEM included data)
  if(folder STREQUAL "kernel")
    list(REMOVE_ITEM included gfx)
  elseif(folder STREQUAL "gfx")
    list(REMOVE_ITEM linked vnt_kernel)
  endif()
  list(REMOVE_DUPLICATES included)
  foreach(target_folder ${included})
    if(NOT vnt_${target_folder} IN_LIST linked)
      list(APPEND breaches
        "${folder}/ includes ${target_folder}/ but vnt_${folder} does not link vnt_${target_folder}")
    endif()
  endforeach()
  foreach(library ${linked})
    string(REGEX REPLACE "^vnt_" "" linked_folder "${library}")
    if(NOT linked_folder IN_LIST included)
      list(APPEND breaches
        "vnt_${folder} links ${library} but ${folder}/ includes nothing of ${linked_folder}/")
    endif()
  endforeach()
endforeach()

if(breaches)
  foreach(breach ${breaches})
    message("error: layer check: ${breach}")
  endforeach()
  string(REPLACE ";" ", " order "${VNTDOT_LAYERS}")
  message(FATAL_ERROR "layer check failed; the layers run, bottom to top: ${order}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
