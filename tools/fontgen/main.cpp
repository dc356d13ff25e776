// vntfontgen: writes the program's 19 stroke font files from the Hershey
// faces. Run at build time:
//   vntfontgen HERSHEY_DIR OUT_DIR
// HERSHEY_DIR holds the .jhf files; OUT_DIR receives vntf301.fnt ... Each
// file is checked by the kernel's own loader before it is put in place.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/gfx_font.h"
#include "tools/fontgen/font_builder.h"
#include "tools/fontgen/hershey.h"

namespace {

// Goes through FONT_TABLE and takes each font from loaded faces through composing, encoding and
// checking to a file. The faces are shared through one cache owned by main. Errors are printed
// where they are found, and the callers only pass the 0 or null on. The first failure ends the run
// with exit code 1, leaving the fonts already written in place.
int fail(const std::string& message) {
  std::fprintf(stderr, "vntfontgen: %s\n", message.c_str());
  return 0;
}

// Loads a face once; later calls answer from the cache.
const std::vector<HersheyGlyph>* load_face(const std::string& directory, const std::string& name,
                                           std::map<std::string, std::vector<HersheyGlyph>>* cache) {
  auto found = cache->find(name);
  if (found != cache->end()) return &found->second;
  std::string path = directory + "/" + name + ".jhf";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fail("cannot read " + path);
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<HersheyGlyph> glyphs;
  std::string error;
  if (!parse_hershey(text.str(), &glyphs, &error)) {
    fail(path + ": " + error);
    return nullptr;
  }
  // Insertion into a std::map does not move its other elements, so the pointers build holds stay
  // valid while it loads further faces.
  return &cache->emplace(name, std::move(glyphs)).first->second;
}

int write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::path temporary = path;
  // The bytes go to a neighbouring name first, so an incomplete write does not end up under the
  // final name.
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing pushes out buffered bytes, so a failed open, write or flush is caught by this one
    // test. The stream is closed at the end of the block, before the rename.
    if (!out.flush()) return fail("cannot write " + temporary.string());
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) return fail("cannot rename " + temporary.string() + ": " + error.message());
  return 1;
}

int build(const FontFace& face, const std::string& hershey_dir, const std::string& out_dir,
          std::map<std::string, std::vector<HersheyGlyph>>* cache) {
  const std::vector<HersheyGlyph>* glyphs = load_face(hershey_dir, face.face, cache);
  const std::vector<HersheyGlyph>* greek = load_face(hershey_dir, face.greek, cache);
  const std::vector<HersheyGlyph>* fallback =
      *face.fallback ? load_face(hershey_dir, face.fallback, cache) : nullptr;
  // A null fallback is an error only when the table names one; an empty name means the font has
  // none.
  if (glyphs == nullptr || greek == nullptr || (*face.fallback && fallback == nullptr)) return 0;
  FontGlyphSet set;
  std::vector<uint8_t> bytes;
  std::string error;
  if (!compose_glyphs(*glyphs, *greek, face.omega, face.micro, fallback, &set, &error) ||
      !encode_font(set, &bytes, &error)) {
    return fail(std::string(face.file) + " (" + face.face + "): " + error);
  }
  // Checked before writing, so a refused font leaves any existing file untouched.
  if (!check_font_file(bytes.data(), bytes.size(), nullptr)) {
    return fail(std::string(face.file) + ": the loader refuses the encoded font");
  }
  return write_file(std::filesystem::path(out_dir) / face.file, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vntfontgen HERSHEY_DIR OUT_DIR\n");
    return 2;
  }
  std::map<std::string, std::vector<HersheyGlyph>> cache;
  for (const FontFace& face : FONT_TABLE) {
    if (!build(face, argv[1], argv[2], &cache)) return 1;
  }
  return 0;
}
