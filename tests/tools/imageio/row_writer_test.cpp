// Files written a band of rows at a time, as `zelvane render --jobs` writes them while its
// workers render: the same bytes as the file written whole, for .argb and PNG, 8 and 16 bits,
// any cut into bands; and rows that are not the image's next rows refused.
#include "imageio/row_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "imageio/argb_writer.h"
#include "imageio/output_file.h"
#include "imageio/png_writer.h"
#include "support/fresh_dir.h"

namespace {

using zv::tools::ArgbImage;
using zv::tools::ImageRows;
using zv::tools::ImageShape;
using zv::tools::OutputFile;
using zv::tools::RowWriter;

class RowWriterTest : public zv::test::FreshDirTest {
protected:
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    static std::vector<unsigned char> Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// A 13 x 11 image whose channels differ from pixel to pixel and row to row, so that a row
// written twice, left out or moved shows.
ArgbImage Pattern(bool deep) {
    ArgbImage image;
    image.width = 13;
    image.height = 11;
    image.deep = deep;
    image.bytes.resize(13u * 11u * 4u * (deep ? 2u : 1u));
    for (std::size_t i = 0; i < 13u * 11u; ++i) {
        for (int c = 0; c < 4; ++c) {
            const std::size_t v = i * 7 + static_cast<std::size_t>(c) * 31 + i / 13 * 57;
            image.Set(i, c, static_cast<std::uint16_t>(deep ? v * 97 % 32769 : v % 256));
        }
    }
    return image;
}

ImageRows Band(const ArgbImage& image, std::int32_t top, std::int32_t bottom) {
    ImageRows rows = zv::tools::RowsOf(image);
    rows.top = rows.Row(top);
    rows.height = bottom - top;
    return rows;
}

std::unique_ptr<RowWriter> Start(bool png, OutputFile* file, const ImageShape& shape) {
    std::string error;
    auto writer =
        png ? zv::tools::StartPng(file, shape, &error) : zv::tools::StartArgb(file, shape);
    EXPECT_NE(writer, nullptr) << error;
    return writer;
}

TEST_F(RowWriterTest, BandsMakeTheFileOfTheWholeImage) {
    // Where the cuts fall: every row alone, one band, uneven bands, an empty band between.
    const std::vector<std::vector<std::int32_t>> cuts = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {11}, {4, 5, 11}, {3, 3, 10, 11}};
    for (const bool png : {false, true}) {
        for (const bool deep : {false, true}) {
            const ArgbImage image = Pattern(deep);
            std::string error;
            const std::string whole = Path(png ? "whole.png" : "whole.argb");
            ASSERT_TRUE(png ? zv::tools::WritePng(whole, image, &error)
                            : zv::tools::WriteArgb(whole, image, &error))
                << error;
            for (const auto& cut : cuts) {
                SCOPED_TRACE(std::string(png ? "png" : "argb") + (deep ? " 16-bit" : " 8-bit") +
                             ", bands ending at row " + std::to_string(cut[0]) + "...");
                const std::string parts = Path(png ? "parts.png" : "parts.argb");
                OutputFile file;
                ASSERT_TRUE(file.Open(parts, &error)) << error;
                const auto writer = Start(png, &file, ImageShape{13, 11, deep});
                ASSERT_NE(writer, nullptr);
                std::int32_t top = 0;
                for (const std::int32_t bottom : cut) {
                    ASSERT_TRUE(writer->Append(Band(image, top, bottom), &error)) << error;
                    top = bottom;
                }
                ASSERT_TRUE(writer->Finish(&error)) << error;
                ASSERT_TRUE(file.Commit(&error)) << error;
                EXPECT_EQ(Read(parts), Read(whole));
            }
        }
    }
}

TEST_F(RowWriterTest, RowsThatAreNotTheNextOnesAreRefused) {
    const ArgbImage image = Pattern(false);
    const ArgbImage deep = Pattern(true);
    ArgbImage narrow = image;
    narrow.width = 12;
    struct Case {
        const char* name;
        std::vector<ImageRows> appended;
        const char* message;  // of the call that fails: the last Append, or Finish
    } cases[] = {
        {"too many rows",
         {Band(image, 0, 8), Band(image, 0, 4)},
         "rows that are not the image's next rows"},
        {"another width", {zv::tools::RowsOf(narrow)}, "rows that are not the image's next rows"},
        {"another depth", {Band(deep, 0, 2)}, "rows that are not the image's next rows"},
        {"rows missing at the end", {Band(image, 0, 10)}, "the image ended before its last row"},
        {"nothing appended", {}, "the image ended before its last row"},
    };
    for (const bool png : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(png ? "png, " : "argb, ") + c.name);
            std::string error;
            OutputFile file;
            ASSERT_TRUE(file.Open(Path("refused"), &error)) << error;
            const auto writer = Start(png, &file, ImageShape{13, 11, false});
            ASSERT_NE(writer, nullptr);
            bool ok = true;
            for (const ImageRows& rows : c.appended) ok = ok && writer->Append(rows, &error);
            if (ok) ok = writer->Finish(&error);
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, c.message);
            // Given up: nothing more goes in, and the output is never made.
            EXPECT_FALSE(writer->Append(Band(image, 0, 1), &error));
            EXPECT_FALSE(writer->Finish(&error));
        }
        EXPECT_FALSE(std::filesystem::exists(Path("refused")));
    }
}

}  // namespace
