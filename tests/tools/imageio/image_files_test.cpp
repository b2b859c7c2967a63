// The table of image file formats: which names take which format, and each format's whole-file
// and row-by-row writers giving the same file.
#include "imageio/image_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/fresh_dir.h"

namespace zv::tools {
namespace {

class ImageFiles : public test::FreshDirTest {};

// The last extension decides, whatever its case: "x.png.tmp" is refused although it contains .png.
// A name that is nothing but an extension, such as ".png", is refused as well.
TEST_F(ImageFiles, FormatsByTheNamesExtensionInAnyCase) {
    struct Case {
        const char* name;
        const ImageFormat* format;  // null: refused
    };
    // The cases hold pointers so that null can stand for a refusal, which is why the two formats
    // need objects with an address.
    static constexpr ImageFormat kPng = ImageFormat::Png, kArgb = ImageFormat::Argb;
    const Case cases[] = {
        {"zelvane.png", &kPng}, {"FRAME.PNG", &kPng},   {"a/b.Argb", &kArgb},
        {"x.argb", &kArgb},     {".png", nullptr},      {"x.jpg", nullptr},
        {"png", nullptr},       {"x.png.tmp", nullptr}, {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageFormatRow* row = FormatOfFileName(c.name);
        // Stops the test on a mismatch, so c.format is not null where it is read below.
        ASSERT_EQ(row != nullptr, c.format != nullptr);
        if (row != nullptr) {
            EXPECT_EQ(row->format, *c.format);
        }
    }
    EXPECT_EQ(FormatExtensions(), ".png or .argb");
}

// Stream buffer iterators take each byte as it is, without skipping white space. A file that
// cannot be opened gives an empty result.
std::vector<unsigned char> Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ImageFiles, WholeAndRowByRowGiveTheSameFile) {
    for (const bool deep : {false, true}) {
        ArgbImage image;
        image.width = 5;
        image.height = 7;
        image.deep = deep;
        // Four channels of one or two bytes: 140 bytes for the 8-bit image and 280 for the 16-bit
        // one.
        image.bytes.resize(5 * 7 * 4 * (deep ? 2 : 1));
        for (std::size_t i = 0; i < image.bytes.size(); ++i) {
            // The pattern differs from byte to byte and from row to row, so rows that are swapped,
            // repeated or shifted change the file.
            image.bytes[i] = static_cast<unsigned char>(i * 37 + 11);
        }
        for (const ImageFormat format : {ImageFormat::Png, ImageFormat::Argb}) {
            SCOPED_TRACE(std::string(deep ? "16" : "8") + " bits, format " +
                         std::to_string(static_cast<int>(format)));
            std::string error;
            // The names have no extension because the format is passed in directly. Each round
            // writes over the files of the last.
            const auto whole = dir_ / "whole";
            ASSERT_TRUE(WriteImageFile(format, whole.string(), RowsOf(image), &error)) << error;
            const auto parts = dir_ / "parts";
            OutputFile file;
            ASSERT_TRUE(file.Open(parts.string(), &error)) << error;
            const auto writer = StartImageFile(format, &file, {5, 7, deep}, &error);
            ASSERT_NE(writer, nullptr) << error;
            // A view of the image's rows, first cut to the top three. The second Append starts at
            // row 3 and takes four, so the parts add up to the 7 rows announced to StartImageFile.
            ImageRows rows = RowsOf(image);
            rows.height = 3;
            ASSERT_TRUE(writer->Append(rows, &error)) << error;
            rows.top = rows.Row(3);
            rows.height = 4;
            ASSERT_TRUE(writer->Append(rows, &error)) << error;
            // Finish has to come before Commit, and a failed Finish skips the Commit.
            ASSERT_TRUE(writer->Finish(&error) && file.Commit(&error)) << error;
            EXPECT_EQ(Bytes(whole), Bytes(parts));
            // An .argb file is the bare pixel bytes with no header, so it can be checked against
            // the image itself. The PNG files are only compared with each other.
            if (format == ImageFormat::Argb) {
                EXPECT_EQ(Bytes(whole), image.bytes);
            }
        }
    }
}

}  // namespace
}  // namespace zv::tools
