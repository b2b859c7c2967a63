// The table of image file formats.
#include "imageio/image_files.h"

#include <cctype>
#include <iterator>

#include "imageio/argb_writer.h"
#include "imageio/png_writer.h"

namespace zv::tools {
namespace {

const ImageFormatRow kFormats[] = {
    {ImageFormat::Png, ".png", StartPng, WritePngTo},
    {ImageFormat::Argb, ".argb",
     [](OutputFile* file, const ImageShape& shape, std::string*) { return StartArgb(file, shape); },
     WriteArgbTo},
};

const ImageFormatRow& RowOf(ImageFormat format) {
    for (const ImageFormatRow& row : kFormats) {
        if (row.format == format) return row;
    }
    return kFormats[0];
}

bool EndsWithNoCase(const std::string& name, const std::string& tail) {
    if (name.size() <= tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[name.size() - tail.size() + i]);
        if (std::tolower(c) != tail[i]) return false;
    }
    return true;
}

}  // namespace

const ImageFormatRow* FormatOfFileName(const std::string& name) {
    for (const ImageFormatRow& row : kFormats) {
        if (EndsWithNoCase(name, row.extension)) return &row;
    }
    return nullptr;
}

std::string FormatExtensions() {
    std::string text;
    for (std::size_t i = 0; i < std::size(kFormats); ++i) {
        text += (i == 0 ? "" : i + 1 == std::size(kFormats) ? " or " : ", ");
        text += kFormats[i].extension;
    }
    return text;
}

std::unique_ptr<RowWriter> StartImageFile(ImageFormat format, OutputFile* file,
                                          const ImageShape& shape, std::string* error) {
    return RowOf(format).start(file, shape, error);
}

bool WriteImageTo(ImageFormat format, OutputFile* file, const ImageRows& rows, std::string* error) {
    return RowOf(format).write(file, rows, error);
}

bool WriteImageFile(ImageFormat format, const std::string& path, const ImageRows& rows,
                    std::string* error) {
    OutputFile file;
    return file.Open(path, error) && WriteImageTo(format, &file, rows, error) && file.Commit(error);
}

}  // namespace zv::tools
