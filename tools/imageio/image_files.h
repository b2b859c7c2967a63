// The image file formats as one table: which file names each takes and its row writer. The
// commands choose a format by the output's name here, and write through the row writer.
#pragma once

#include <memory>
#include <string>

#include "imageio/image_buffer.h"
#include "imageio/output_file.h"
#include "imageio/row_writer.h"

namespace zv::tools {

struct ImageFormatRow {
    ImageFormat format;
    const char* extension;  // lower case, with its dot
    // The file of an image of that shape into an open OutputFile, its rows given in parts; null
    // with a one-line reason.
    std::unique_ptr<RowWriter> (*start)(OutputFile* file, const ImageShape& shape,
                                        std::string* error);
    // The whole file with the rows where they lie, into an open OutputFile.
    bool (*write)(OutputFile* file, const ImageRows& rows, std::string* error);
};

// The format of a file name by its extension in any case, or null for a name no format takes.
const ImageFormatRow* FormatOfFileName(const std::string& name);
// The extensions every format takes, for messages: ".png or .argb".
std::string FormatExtensions();

// The file of `format` with the rows where they lie, into an open OutputFile; the commit is left
// to the caller. False with a one-line reason.
bool WriteImageTo(ImageFormat format, OutputFile* file, const ImageRows& rows, std::string* error);
// The whole file at path, or nothing.
bool WriteImageFile(ImageFormat format, const std::string& path, const ImageRows& rows,
                    std::string* error);
std::unique_ptr<RowWriter> StartImageFile(ImageFormat format, OutputFile* file,
                                          const ImageShape& shape, std::string* error);

}  // namespace zv::tools
