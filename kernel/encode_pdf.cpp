// encode_pdf.cpp: our own small PDF writer: one document per output, one page
// per printed page (repeated for copies), each page one image at its true
// size on paper, Flate compressed with zlib. Palette images keep the page's
// depth (1, 2, 4 or 8 bits), so a reader gets back the exact pixels.
//
// Objects: 1 the catalogue, 2 the page tree (both written at the end, when
// the pages are known), then per page its image, its content and the page.

#include <cstdio>
#include <cstring>
#include <string>

#include <zlib.h>

#include "kernel/kernel_print.h"

namespace {

void put(DocumentState* document, Bytes* out, const void* bytes, std::size_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  out->insert(out->end(), p, p + count);
  document->offset += count;
}

void put(DocumentState* document, Bytes* out, const std::string& text) {
  put(document, out, text.data(), text.size());
}

// Starts object `number` at the current offset.
void begin_object(DocumentState* document, Bytes* out, int number) {
  if (document->object_offsets.size() < static_cast<std::size_t>(number))
    document->object_offsets.resize(number, 0);
  document->object_offsets[number - 1] = document->offset;
  put(document, out, std::to_string(number) + " 0 obj\n");
}

int next_object(const DocumentState& document) {
  // Objects 1 and 2 are kept for the catalogue and the page tree.
  const int used = static_cast<int>(document.object_offsets.size());
  return used < 2 ? 3 : used + 1;
}

// The rows of the page, deflated.
int deflate_rows(const PageImage& page, Bytes* packed) {
  z_stream z{};
  if (deflateInit(&z, 1) != Z_OK) return 0;
  const std::size_t row = (static_cast<std::size_t>(page.width) * page.bits_per_pixel + 7) / 8;
  packed->resize(deflateBound(&z, static_cast<uLong>(row * page.height)) + 64);
  z.next_out = packed->data();
  z.avail_out = static_cast<uInt>(packed->size());
  int status = Z_OK;
  for (int y = 0; y < page.height && status == Z_OK; ++y) {
    z.next_in = const_cast<Bytef*>(page.pixels + static_cast<std::size_t>(y) * page.row_bytes);
    z.avail_in = static_cast<uInt>(row);
    status = deflate(&z, Z_NO_FLUSH);
  }
  if (status == Z_OK) status = deflate(&z, Z_FINISH);
  const int ok = status == Z_STREAM_END;
  packed->resize(z.total_out);
  deflateEnd(&z);
  return ok;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

}  // namespace

int pdf_begin(DocumentState* document, Bytes* out) {
  // The second line's high bytes mark the file as binary.
  static const char header[] = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  put(document, out, header, sizeof header - 1);
  document->object_offsets.assign(2, 0);
  return 1;
}

int pdf_page(DocumentState* document, const PageImage& page, Bytes* out) {
  Bytes packed;
  if (!deflate_rows(page, &packed)) return 0;
  const int image = next_object(*document);
  const int content = image + 1;
  const int colors = 1 << page.bits_per_pixel;
  std::string palette;
  char hex[8];
  for (int i = 0; i < colors; ++i) {
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", page.rgb[i][0], page.rgb[i][1], page.rgb[i][2]);
    palette += hex;
  }
  begin_object(document, out, image);
  put(document, out,
      "<< /Type /XObject /Subtype /Image /Width " + std::to_string(page.width) + " /Height " +
          std::to_string(page.height) + " /BitsPerComponent " + std::to_string(page.bits_per_pixel) +
          " /ColorSpace [/Indexed /DeviceRGB " + std::to_string(colors - 1) + " <" + palette +
          ">] /Filter /FlateDecode /Length " + std::to_string(packed.size()) + " >>\nstream\n");
  put(document, out, packed.data(), packed.size());
  put(document, out, "\nendstream\nendobj\n");

  // Page size in points: dots / dpi inches.
  const double width = 72.0 * page.width / page.dpi_x;
  const double height = 72.0 * page.height / page.dpi_y;
  const std::string draw = "q " + number(width) + " 0 0 " + number(height) + " 0 0 cm /Im Do Q\n";
  begin_object(document, out, content);
  put(document, out, "<< /Length " + std::to_string(draw.size()) + " >>\nstream\n" + draw +
                         "endstream\nendobj\n");
  for (int copy = 0; copy < (page.copies > 0 ? page.copies : 1); ++copy) {
    const int page_object = next_object(*document);
    begin_object(document, out, page_object);
    put(document, out,
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(width) + " " + number(height) +
            "] /Resources << /XObject << /Im " + std::to_string(image) + " 0 R >> >> /Contents " +
            std::to_string(content) + " 0 R >>\nendobj\n");
    document->page_objects.push_back(page_object);
  }
  return 1;
}

int pdf_end(DocumentState* document, Bytes* out) {
  std::string kids;
  for (int page : document->page_objects) kids += std::to_string(page) + " 0 R ";
  begin_object(document, out, 2);
  put(document, out, "<< /Type /Pages /Kids [ " + kids + "] /Count " +
                         std::to_string(document->page_objects.size()) + " >>\nendobj\n");
  begin_object(document, out, 1);
  put(document, out, "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  // The title as a PDF string: printable ASCII, with \ ( ) escaped.
  std::string title;
  for (const char* p = document->title; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\\' || c == '(' || c == ')') title += '\\';
    title += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
  }
  const int info = next_object(*document);
  begin_object(document, out, info);
  put(document, out, "<< /Title (" + title + ") /Producer (VNTDOT) >>\nendobj\n");
  const uint64_t xref = document->offset;
  const std::size_t objects = document->object_offsets.size();
  put(document, out, "xref\n0 " + std::to_string(objects + 1) + "\n0000000000 65535 f \n");
  char entry[32];
  for (uint64_t offset : document->object_offsets) {
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
    put(document, out, entry, 20);
  }
  put(document, out, "trailer\n<< /Size " + std::to_string(objects + 1) + " /Root 1 0 R /Info " +
                         std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(xref) +
                         "\n%%EOF\n");
  return 1;
}
