// Pictures written as PNG files (the window's screenshots and frames): grey
// and colour pictures that read back to the same pixels, and an error naming
// the file when one cannot be written or there is nothing to write.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "TestWorld.h"
#include "engine/render/Png.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Png, WritesPicturesAndNamesTheFileItCannotWrite) {
  test::TempDir folder;
  const std::vector<uint8_t> pixels(3 * 2 * 4, 200);
  std::string error;
  for (int channels : {1, 4}) {
    const std::string file = folder.path + "/picture" + std::to_string(channels) + ".png";
    ASSERT_TRUE(engine::WritePng(file, 3, 2, channels, pixels.data(), error)) << error;
    EXPECT_EQ(ReadBytes(file).substr(0, 8), "\x89PNG\r\n\x1A\n") << channels << " channels";
  }
  const struct {
    const char* what;
    std::string file;
    int width, channels;
  } bad[] = {
      {"a folder that is not there", folder.path + "/no/such/folder/picture.png", 3, 4},
      {"no pixels across", folder.path + "/empty.png", 0, 4},
      {"three channels", folder.path + "/rgb.png", 3, 3},
  };
  for (const auto& b : bad) {
    error.clear();
    EXPECT_FALSE(engine::WritePng(b.file, b.width, 2, b.channels, pixels.data(), error)) << b.what;
    EXPECT_NE(error.find(b.file), std::string::npos) << b.what << ": " << error;
  }
}

uint32_t Big32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(s[at + i]);
  return v;
}

// Reads back a PNG as a strict reader does: every chunk's checksum, the
// zlib stream's own checksum and length, and rows with no filter, which is
// how the game writes them. An empty vector when anything is wrong.
std::vector<uint8_t> ReadUnfilteredPng(const std::string& file, int& width, int& height, int& channels) {
  const std::string s = ReadBytes(file);
  if (s.substr(0, 8) != "\x89PNG\r\n\x1A\n") return {};
  std::string idat;
  bool ended = false;
  for (size_t at = 8; at + 12 <= s.size() && !ended; at += 12 + Big32(s, at)) {
    const uint32_t length = Big32(s, at);
    if (at + 12 + length > s.size()) return {};
    const auto* typeAndData = reinterpret_cast<const Bytef*>(s.data() + at + 4);
    if (crc32(0, typeAndData, 4 + length) != Big32(s, at + 8 + length)) return {};
    const std::string type = s.substr(at + 4, 4), data = s.substr(at + 8, length);
    if (type == "IHDR") {
      width = int(Big32(data, 0));
      height = int(Big32(data, 4));
      channels = data[9] == 6 ? 4 : data[9] == 0 ? 1 : 0;
      if (data[8] != 8 || !channels) return {};
    } else if (type == "IDAT") {
      idat += data;
    }
    ended = type == "IEND";
  }
  if (!ended || width <= 0 || height <= 0) return {};
  const size_t row = size_t(width) * size_t(channels);
  std::vector<uint8_t> raw(size_t(height) * (row + 1) + 1);  // one byte over: the stream must end exactly
  uLongf rawLength = uLongf(raw.size());
  if (uncompress(raw.data(), &rawLength, reinterpret_cast<const Bytef*>(idat.data()), uLong(idat.size())) != Z_OK ||
      rawLength != raw.size() - 1)
    return {};
  std::vector<uint8_t> pixels;
  for (int r = 0; r < height; ++r) {
    const uint8_t* line = &raw[size_t(r) * (row + 1)];
    if (line[0] != 0) return {};
    pixels.insert(pixels.end(), line + 1, line + 1 + row);
  }
  return pixels;
}

// Sizes from one pixel to pictures written in several strips, odd widths
// and heights among them, with noise (which deflate cannot shorten) beside
// flat colour (which it packs into long matches).
TEST(Png, ReadsBackToTheSamePixels) {
  test::TempDir folder;
  const struct {
    int width, height, channels;
  } cases[] = {
      {1, 1, 4}, {3, 2, 1}, {540, 960, 4}, {517, 333, 4}, {3, 200001, 1}, {1021, 3, 4}, {2000, 700, 1},
  };
  uint32_t noise = 12345;
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.channels);
    std::vector<uint8_t> pixels(size_t(c.width) * size_t(c.height) * size_t(c.channels));
    for (size_t i = 0; i < pixels.size(); ++i) {
      noise = noise * 1664525u + 1013904223u;
      pixels[i] = (i / 4096) % 3 == 0 ? uint8_t(noise >> 24) : uint8_t(i / 9000);
    }
    const std::string file = folder.path + "/" + name + ".png";
    std::string error;
    ASSERT_TRUE(engine::WritePng(file, c.width, c.height, c.channels, pixels.data(), error)) << error;
    int width = 0, height = 0, channels = 0;
    const std::vector<uint8_t> read = ReadUnfilteredPng(file, width, height, channels);
    EXPECT_EQ(width, c.width) << name;
    EXPECT_EQ(height, c.height) << name;
    EXPECT_EQ(channels, c.channels) << name;
    EXPECT_TRUE(read == pixels) << name << ": the pixels read back differ";
  }
}

}  // namespace
