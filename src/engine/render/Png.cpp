#include "engine/render/Png.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>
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
  std::unique_ptr<Bytef[]> deflated;  // not cleared: a bound's worth, mostly left untouched
  uLong deflatedBytes = 0;
  uLong adler = 0;
  uLong rawBytes = 0;
  bool ok = false;
};

// Each row is led by its filter byte, 0: no filter (the game's flat colours
// pack smaller unfiltered, and choosing a filter for each row cost a third
// of the writing time). The rows are handed to deflate where they lie.
void DeflateStrip(Strip& strip, const uint8_t* pixels, size_t rowBytes, bool last) {
  static const uint8_t kNoFilter = 0;
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  strip.rawBytes = uLong(strip.rows) * uLong(rowBytes + 1);
  // A sync flush adds a few bytes over the bound.
  const uLong room = deflateBound(&z, strip.rawBytes) + 16;
  strip.deflated.reset(new Bytef[room]);
  z.next_out = strip.deflated.get();
  z.avail_out = uInt(room);
  uLong adler = adler32(0, nullptr, 0);
  bool ok = true;
  for (int r = 0; r < strip.rows && ok; ++r) {
    const uint8_t* row = pixels + size_t(strip.firstRow + r) * rowBytes;
    adler = adler32(adler32(adler, &kNoFilter, 1), row, uInt(rowBytes));
    z.next_in = const_cast<Bytef*>(&kNoFilter);  // zlib does not write its input
    z.avail_in = 1;
    ok = deflate(&z, Z_NO_FLUSH) == Z_OK;
    z.next_in = const_cast<Bytef*>(row);
    z.avail_in = uInt(rowBytes);
    const bool end = r + 1 == strip.rows;
    const int result = deflate(&z, !end ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH);
    ok = ok && z.avail_in == 0 && (end && last ? result == Z_STREAM_END : result == Z_OK);
  }
  strip.ok = ok && z.avail_out > 0;
  strip.adler = adler;
  strip.deflatedBytes = z.total_out;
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
    for (unsigned i = 1; i < strips; ++i) {
      try {
        threads.emplace_back(DeflateStrip, std::ref(parts[i]), pixels, rowBytes, i + 1 == strips);
      } catch (const std::system_error&) {  // no thread to be had: this one does the strip
        DeflateStrip(parts[i], pixels, rowBytes, i + 1 == strips);
      }
    }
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
    data.insert(data.end(), s.deflated.get(), s.deflated.get() + s.deflatedBytes);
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
