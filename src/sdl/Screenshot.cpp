/*
 * Copies the caller's pixels into a buffer laid out for cairo, has cairo encode it as a PNG, and
 * turns a cairo failure into a message naming the path.
 */
#include "sdl/Screenshot.h"

#include <cairo.h>

#include <cstring>
#include <vector>

namespace frontend {

bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height, int pitch, std::string& error) {
  if (width <= 0 || height <= 0 || !pixels) {
    error = "empty picture";
    return false;
  }
  // cairo wants its own stride; RGB24 keeps the same 32-bit layout and drops alpha.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
  // The surface borrows this buffer without copying it, so the buffer must outlive the surface.
  std::vector<unsigned char> data(static_cast<size_t>(stride) * static_cast<size_t>(height));
  // Rows go one at a time because pitch and stride may differ; padding after the pixels is not
  // copied.
  for (int y = 0; y < height; ++y)
    std::memcpy(data.data() + static_cast<size_t>(y) * stride,
                reinterpret_cast<const unsigned char*>(pixels) + static_cast<size_t>(y) * pitch,
                static_cast<size_t>(width) * 4);
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(data.data(), CAIRO_FORMAT_RGB24, width, height, stride);
  cairo_status_t status = cairo_surface_status(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = path + ": " + cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace frontend
