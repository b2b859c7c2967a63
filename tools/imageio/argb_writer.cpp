// Raw .argb files, written row by row from the image itself.
#include "imageio/argb_writer.h"

#include <vector>

namespace zv::tools {
namespace {

class ArgbRows final : public RowWriter {
public:
    ArgbRows(OutputFile* file, const ImageShape& shape) : RowWriter(shape), file_(file) {
        file_->Reserve(shape.RowBytes() * static_cast<std::size_t>(shape.height));
    }

private:
    bool End(std::string*) override { return true; }

    bool Put(const ImageRows& rows, std::shared_ptr<const void>, std::string* error) override {
        const std::size_t bytes = rows.RowBytes();
        // Rows whose 16-bit channels lie in the other byte order go through one row of swapping.
        const bool swap = rows.deep && !rows.little_endian;
        if (swap) swapped_.resize(bytes);
        // Rows that lie one after the other, top first, are the file as it is: one write.
        if (!swap && rows.stride == static_cast<std::ptrdiff_t>(bytes)) {
            return file_->Write(rows.top, bytes * static_cast<std::size_t>(rows.height), error);
        }
        for (std::int32_t y = 0; y < rows.height; ++y) {
            const unsigned char* row = rows.Row(y);
            if (swap) {
                for (std::size_t i = 0; i < bytes; i += 2) {
                    swapped_[i] = row[i + 1];
                    swapped_[i + 1] = row[i];
                }
                row = swapped_.data();
            }
            if (!file_->Write(row, bytes, error)) return false;
        }
        return true;
    }

    OutputFile* file_;
    std::vector<unsigned char> swapped_;
};

}  // namespace

std::unique_ptr<RowWriter> StartArgb(OutputFile* file, const ImageShape& shape) {
    return std::make_unique<ArgbRows>(file, shape);
}

bool WriteArgbTo(OutputFile* file, const ImageRows& rows, std::string* error) {
    const auto writer = StartArgb(file, ImageShape(rows));
    return writer->Append(rows, error) && writer->Finish(error);
}

}  // namespace zv::tools
