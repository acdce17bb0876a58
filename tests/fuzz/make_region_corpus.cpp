// Writes the region seeds of the fuzz corpus from the game's own tables:
// every filled record of CellShapes and BalloonShapes as its byte length
// says (header and rectangles), the same record with the table's zero room
// behind it, and for a few, the record cut short inside the header and
// inside the last rectangle. Run by hand when the tables change:
//   fuzz_make_region_corpus tests/fuzz/corpus/region
#include <cstdio>
#include <string>

#include "shapes/shapes.h"

namespace {

bool Write(const std::string& path, const void* bytes, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(bytes, 1, size, file) == size;
  return std::fclose(file) == 0 && ok;
}

template <typename Record>
bool WriteRecord(const std::string& folder, const std::string& name,
                 const Record& record, bool cut) {
  const std::size_t length = record.ByteLength();
  const std::size_t room = record.words.size() * sizeof record.words[0];
  bool ok = Write(folder + "/" + name, record.Bytes(), length) &&
            Write(folder + "/" + name + "-room", record.Bytes(), room);
  if (cut)
    ok = Write(folder + "/" + name + "-cut-header", record.Bytes(), 20) &&
         Write(folder + "/" + name + "-cut-rect", record.Bytes(), length - 5) &&
         ok;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  pmk::LoadShapes();
  pmk::LoadBalloonShapes();
  bool ok = true;
  for (int i = 0; i <= 14; ++i)
    ok = WriteRecord(folder, "cell" + std::to_string(i), pmk::CellShapes[i],
                     i == 0 || i == 11 || i == 12) &&
         ok;
  for (int i = 0; i <= 3; ++i)
    ok = WriteRecord(folder, "balloon" + std::to_string(i),
                     pmk::BalloonShapes[i], i == 0) &&
         ok;
  return ok ? 0 : 1;
}
