/*
 * Writes arbitrary bytes as a DBF file in a new scratch folder and drives the table API over them:
 * it opens the table, reads every field of every record as text, blank, integer and float, then
 * locates and filters on the first field's first value, appends a record copied from the first
 * one, and closes. Only TableError and ConversionError count as expected outcomes; any other
 * exception or a crash reaches the fuzzer. The scratch folder lives for one call of ExerciseTable
 * and is removed when it returns.
 */
#include "FuzzTable.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/Table.h"

namespace trasvelo::fuzz {

namespace {

namespace fs = std::filesystem;
using platform::ConversionError;
using platform::Table;
using platform::TableError;

// A scratch folder for one input, removed with it (a fuzzing run may end
// without running exit handlers).
class Scratch {
 public:
  // Without a folder of its own the input cannot be run at all, so the process stops there and the
  // fuzzer sees it.
  Scratch() {
    try {
      path_ = platform::MakeTemporaryFolder("trasvelo-fuzz-");
    } catch (const std::exception&) {
      std::abort();
    }
  }
  // The error_code form of remove_all keeps the destructor from throwing.
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void WriteAll(const fs::path& file, const uint8_t* data, size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  // A short write would make the table read other bytes than the input, so any failure ends the
  // process.
  if (!out)
    std::abort();
}

// Swallows only the table's two expected error types; anything else propagates out of
// ExerciseTable.
template <typename F>
void Expecting(F f) {
  try {
    f();
  } catch (const TableError&) {
  } catch (const ConversionError&) {
  }
}

}  // namespace

void ExerciseTable(const uint8_t* data, size_t size) {
  Scratch scratch;
  WriteAll(scratch.path() / "FUZZ.DBF", data, size);
  Table t(scratch.path(), "FUZZ");
  try {
    // Bytes that do not open as a table end the input here; nothing else can be tried on them.
    t.Open(platform::OpenMode::Exclusive);
  } catch (const TableError&) {
    return;
  }
  std::vector<std::string> names;
  for (const auto& f : t.Fields())
    names.push_back(f.name);
  std::vector<std::string> first;
  Expecting([&] {
    t.RecordCount();
    for (t.First(); !t.Eof(); t.Next()) {
      for (const std::string& name : names) {
        std::string text = t.AsString(name);
        // Keeps the first record's text, one value per field; it stays empty when the table has no
        // records.
        if (first.size() < names.size())
          first.push_back(text);
        t.IsBlank(name);
        // Each conversion is wrapped on its own, so a field that does not convert still lets the
        // loop read the rest.
        Expecting([&] { t.AsInteger(name); });
        Expecting([&] { t.AsFloat(name); });
      }
    }
  });
  if (names.empty())
    return;
  // With no records read, the empty string is searched for.
  Expecting([&] { t.Locate(names[0], {first.empty() ? std::string() : first[0]}); });
  Expecting([&] {
    t.SetFilter(names[0] + "= '" + (first.empty() ? std::string() : first[0]) + "'");
    t.SetFiltered(true);
    for (; !t.Eof(); t.Next())
      t.AsString(names[0]);
    t.SetFiltered(false);
  });
  Expecting([&] {
    t.Append();
    // Bounded by both sizes because first holds fewer values than names when no record was read.
    for (size_t i = 0; i < names.size() && i < first.size(); ++i) {
      Expecting([&] { t.SetString(names[i], first[i]); });
    }
    t.Post();
  });
  Expecting([&] { t.Close(); });
}

}  // namespace trasvelo::fuzz
