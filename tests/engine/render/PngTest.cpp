// Pictures written as PNG files (the window's screenshots and frames): grey
// and colour pictures, and an error naming the file when one cannot be
// written or there is nothing to write.
#include <gtest/gtest.h>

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

}  // namespace
