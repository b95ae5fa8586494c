/*
 * Reads whole files under one size limit and turns image files into packed 4-byte RGBA pixels and
 * back, with a failed decode leaving the output image untouched.
 */
#include "platform/render/gl/image_file.hpp"

#include "platform/engine/file_read.hpp"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace platform::render {

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    return ReadFileBounded(path, kMaxImageFileBytes, out, error) == FileStatus::Ok;
}

bool LoadImageFile(const std::string& path, ImageRGBA& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes, error)) return false;
    if (bytes.empty()) {
        error = path + ": empty file, not an image";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // The 4 makes stb_image convert grey or RGB files to RGBA, so channels, the file's own count,
    // is not needed. The 64 MiB limit keeps the size within int.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        error = path + ": not a readable image (" + (why ? why : "unknown format") + ")";
        return false;
    }
    out.width = w;
    out.height = h;
    // Widening first keeps large products out of int: 30000 x 30000 x 4 is 3.6 billion.
    out.pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}

bool WritePng(const std::string& path, const ImageRGBA& image, std::string& error) {
    // The encoder gets no buffer length, so the pixel count must match the dimensions exactly.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        error = path + ": no image to write";
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
        error = path + ": cannot write the PNG file (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

}  // namespace platform::render
