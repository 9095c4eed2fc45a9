#include "engine/render/Png.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace engine {

namespace {

// A screenshot is written while the player (or a script) waits for the game
// to end, so its rows are deflated in strips on several threads at zlib's
// fastest level. Each strip but the last ends on a byte with a sync flush,
// so the strips joined make one deflate stream, and their checksums are
// combined into the stream's own.
constexpr size_t kMinStripBytes = 128 * 1024;  // below this a thread costs more than it saves
constexpr unsigned kMaxStrips = 8;

struct Strip {
  int firstRow = 0, rows = 0;
  std::vector<uint8_t> deflated;
  uLong adler = 0;
  uLong rawBytes = 0;
  bool ok = false;
};

// Rows prefixed by their filter byte, 0: no filter (the game's flat colours
// pack smaller unfiltered, and choosing a filter for each row cost a third
// of the writing time).
void DeflateStrip(Strip& strip, const uint8_t* pixels, size_t rowBytes, bool last) {
  std::vector<uint8_t> raw(size_t(strip.rows) * (rowBytes + 1));
  for (int r = 0; r < strip.rows; ++r) {
    uint8_t* out = &raw[size_t(r) * (rowBytes + 1)];
    out[0] = 0;
    std::copy_n(pixels + size_t(strip.firstRow + r) * rowBytes, rowBytes, out + 1);
  }
  strip.rawBytes = uLong(raw.size());
  strip.adler = adler32(adler32(0, nullptr, 0), raw.data(), uInt(raw.size()));
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  // A sync flush adds at most a few bytes over the bound.
  strip.deflated.resize(deflateBound(&z, uLong(raw.size())) + 16);
  z.next_in = raw.data();
  z.avail_in = uInt(raw.size());
  z.next_out = strip.deflated.data();
  z.avail_out = uInt(strip.deflated.size());
  int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  strip.ok = last ? result == Z_STREAM_END : result == Z_OK && z.avail_in == 0 && z.avail_out > 0;
  strip.deflated.resize(z.total_out);
  deflateEnd(&z);
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  PutBig32(out, uint32_t(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBig32(out, uint32_t(crc32(0, &out[start], uInt(out.size() - start))));
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, int channels, const uint8_t* pixels,
              std::string& error) {
  if (width <= 0 || height <= 0 || (channels != 1 && channels != 4) || !pixels) {
    error = "PNG '" + path + "': nothing to write (" + std::to_string(width) + "x" + std::to_string(height) + ", " +
            std::to_string(channels) + " channels)";
    return false;
  }
  const size_t rowBytes = size_t(width) * size_t(channels);
  const size_t bytes = rowBytes * size_t(height);
  unsigned strips = unsigned(std::clamp<size_t>(bytes / kMinStripBytes, 1, kMaxStrips));
  strips = std::min({strips, std::max(1u, std::thread::hardware_concurrency()), unsigned(height)});
  std::vector<Strip> parts(strips);
  for (unsigned i = 0; i < strips; ++i) {
    parts[i].firstRow = int(uint64_t(height) * i / strips);
    parts[i].rows = int(uint64_t(height) * (i + 1) / strips) - parts[i].firstRow;
  }
  {
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < strips; ++i)
      threads.emplace_back(DeflateStrip, std::ref(parts[i]), pixels, rowBytes, i + 1 == strips);
    DeflateStrip(parts[0], pixels, rowBytes, strips == 1);
    for (auto& t : threads) t.join();
  }

  std::vector<uint8_t> header;
  PutBig32(header, uint32_t(width));
  PutBig32(header, uint32_t(height));
  header.insert(header.end(), {8, uint8_t(channels == 4 ? 6 : 0), 0, 0, 0});  // 8 bits; RGBA or grey
  std::vector<uint8_t> data = {0x78, 0x01};  // a zlib stream of 32 KB windows, fastest level
  uLong adler = adler32(0, nullptr, 0);
  for (const Strip& s : parts) {
    if (!s.ok) {
      error = "PNG '" + path + "': its pixels could not be compressed";
      return false;
    }
    data.insert(data.end(), s.deflated.begin(), s.deflated.end());
    adler = adler32_combine(adler, s.adler, z_off_t(s.rawBytes));
  }
  PutBig32(data, uint32_t(adler));

  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", data);
  PutChunk(file, "IEND", {});
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), std::fclose);
  bool written = out && std::fwrite(file.data(), 1, file.size(), out.get()) == file.size();
  written = out && std::fclose(out.release()) == 0 && written;
  if (!written) {
    error = "PNG '" + path + "' cannot be written";
    return false;
  }
  return true;
}

}  // namespace engine
