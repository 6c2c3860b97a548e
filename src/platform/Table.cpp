/*
 * Keeps a dBase table in memory: Open reads the whole .DBF under a LockedFile, parses its header
 * through dbf and holds every record in one string that navigation, Locate and the filter walk,
 * skipping deleted records. Changes go to a separate buffer: Append or Edit start one, Post
 * commits it, and each move posts first. Appended records gather in memory and reach the file with
 * the header's count in Flush; an edited record is written in place after a flush. CreateTable and
 * DropTable write or remove the .DBF and its .MDX as whole files.
 */
#include "platform/Table.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/DbfFormat.h"
#include "platform/Error.h"
#include "platform/FileLock.h"
#include "platform/Mdx.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/Text1252.h"

namespace trasvelo::platform {

namespace {

// A table name with an extension is the file name; without one the table is
// <name>.DBF.
std::string DbfFileName(std::string_view name) {
  std::string n(name);
  // has_extension decides: "t" becomes "t.DBF", while "t.dbf" is kept as given.
  return fs::path(n).has_extension() ? n : n + ".DBF";
}

// The production index beside a .DBF file: same stem, .MDX in the letter
// case of the table's own extension.
std::string MdxFileName(std::string_view dbfFile) {
  fs::path p{std::string(dbfFile)};
  const std::string ext = p.extension().string();
  // Lower case only when the extension has a lower-case letter and no upper-case one: ".dbf" gives
  // ".mdx"; ".DBF", ".Dbf" and no extension give ".MDX".
  const bool lower = ext != UpperAscii(ext) && ext == LowerAscii(ext);
  return p.stem().string() + (lower ? ".mdx" : ".MDX");
}

std::string Describe(std::string_view table, const fs::path& file) {
  return "la tabla " + Cp1252ToUtf8(table) + " (" + file.string() + ")";
}

std::string Capitalised(std::string text) {
  // Only an ASCII lower-case first byte is raised, e.g. "la tabla" becomes "La tabla"; an accented
  // CP1252 letter stays as it is.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
    text[0] = static_cast<char>(text[0] - 32);
  return text;
}

// Every spelling of `file` in `dir`, removed one by one. Stops at a failure.
void RemoveAllSpellings(const fs::path& dir, std::string_view file) {
  for (const fs::path& found : FindAllIgnoreCase(dir, file)) {
    std::error_code ec;
    // remove returns false for an entry already gone, and that too ends the loop, leaving any
    // later spellings in place.
    if (!fs::remove(found, ec) || ec)
      return;
  }
}

}  // namespace

void DropTable(const fs::path& dir, std::string_view name) {
  const std::string dbfFile = DbfFileName(name);
  // A table that another program holds open stays, with its index: Windows
  // refuses to delete a file in use, and the following create then fails.
  // So does a name that is no table file at all (a FIFO, a device, a
  // folder): the create names it.
  for (const fs::path& found : FindAllIgnoreCase(dir, dbfFile)) {
    // Returning here leaves both the table and its index alone; a failed remove breaks out instead
    // and still clears the index spellings below.
    if (NotARegularFile(found) || InUseByAnother(found))
      return;
    std::error_code ec;
    if (!fs::remove(found, ec) || ec)
      break;
  }
  RemoveAllSpellings(dir, MdxFileName(dbfFile));
}

void CreateTable(const fs::path& dir, std::string_view name, const std::vector<FieldDef>& fields,
                 const std::vector<IndexDef>& indexes) {
  // An existing file in any letter case is overwritten under its own spelling; otherwise the name
  // as DbfFileName gives it is used.
  const fs::path path = ResolveIgnoreCase(dir, DbfFileName(name));
  const std::string who = Describe(name, path);
  // Record -1: the error concerns the table as a whole, not one record.
  ErrorPlace place{path.string(), std::string(name), -1, ""};
  auto fail = [&](const std::string& detail) {
    throw TableError("No se puede crear " + who + ": " + detail, place);
  };

  dbf::Layout layout;
  try {
    // The layout is planned before anything on disk is touched, so bad field definitions leave an
    // old table as it was.
    layout = dbf::PlanTable(fields, indexes);
  } catch (const dbf::FormatError& e) {
    fail(e.what());
  }

  // A table that another program has open is not replaced, as on Windows.
  // Our lock on the old file is held until the new one has taken its place.
  LockedFile old;
  std::error_code ec;
  if (fs::exists(path, ec)) {
    // An exclusive open is how a holder elsewhere shows up: InUse gets its own message, any other
    // failure the status's cause.
    const FileStatus held = old.Open(path, FileUse::Exclusive, false);
    if (held.kind == FileStatus::InUse) {
      throw TableError(Capitalised(who) + " está en uso por otro programa", place);
    }
    if (!held)
      fail(held.cause);
    old.BeforeReplace();
  }
  // The new file appears whole or not at all: a full disk or a run killed
  // half-way never leaves a header without its fields.
  auto replace = [&](const fs::path& target, const std::string& bytes, const std::string& what) {
    try {
      WriteFileAtomically(target, bytes);
    } catch (const FileError& e) {
      fail(what + e.what());
    }
  };
  // A new table is its header followed by the end-of-file mark, holding no records.
  replace(path, dbf::BuildHeader(layout) + dbf::kEndOfFile, "");

  const std::string mdxFile = MdxFileName(path.filename().string());
  // Every old spelling of the index goes first, so a table created without indexes keeps no stale
  // .MDX, and a new index is not shadowed by another case of its name.
  RemoveAllSpellings(dir, mdxFile);
  if (!indexes.empty()) {
    std::vector<mdx::Tag> tags;
    // Each index gives one tag per field whose name matches index.fields ignoring case; an index
    // naming no field adds none, and BuildEmpty refuses zero tags or more than 47.
    for (const IndexDef& index : indexes) {
      for (const dbf::Field& f : layout.fields) {
        if (EqualsIgnoreCase1252(f.name, index.fields))
          tags.push_back({index.name, f.name});
      }
    }
    // The index is written under exactly mdxFile's spelling, since every other spelling was
    // removed above.
    const fs::path mdxPath = dir / mdxFile;
    replace(mdxPath,
            mdx::BuildEmpty(fs::path(path.filename()).stem().string(), layout.language, tags),
            "su índice: ");
  }
}

// All the state of one table, owned by Table through a unique pointer; records mirror the file's
// records plus the appends not yet flushed.
struct Table::Impl {
  enum class State { Browse, Edit, Insert };

  fs::path dir;
  std::string name;
  fs::path path;  // resolved on open

  LockedFile fd;
  bool writable = false;
  dbf::Layout layout;
  std::string records;  // the records, recordLength bytes each, in file order
  uint32_t count = 0;   // records of the table, deleted ones included
  // Appended records go to the file together, up to kPendingLimit bytes at
  // a time, then the header's count of them: one write each instead of two
  // per record. The file always holds whole records, and its header counts
  // the ones written, so a run killed half-way leaves a table that reads.
  static constexpr size_t kPendingLimit = 64 * 1024;
  std::string pending;   // appended records not yet in the file
  uint32_t written = 0;  // records in the file
  // Records marked deleted among count; RecordCount subtracts it.
  long deleted = 0;
  // Copied into buffer by Append, and read by field getters when there is no current record.
  std::string blank;  // a record of unset fields
  // Name, type, width and decimals of each field in file order, returned by Fields().
  std::vector<FieldInfo> infos;

  long current = -1;  // the current record's index; -1 when there is none
  // True once navigation has run past the last visible record or found none; current may still
  // hold the last record.
  bool eof = true;
  State state = State::Browse;
  std::string buffer;  // the record being edited or appended

  // The filter as SetFilter parsed it: hasFilter says one was given, filtered whether it is
  // switched on, and filterOn is the field it tests, resolved by ApplyFilter while the table is
  // open.
  std::string filterField;
  std::string filterValue;
  bool hasFilter = false;
  bool filtered = false;
  const dbf::Field* filterOn = nullptr;

  // Callers pass record numbers counting from 1; the default -1 means no record.
  ErrorPlace Place(std::string_view field = {}, long record = -1) const {
    return ErrorPlace{FilePath().string(), name, record, Cp1252ToUtf8(field)};
  }
  fs::path FilePath() const {
    // Until Open resolves the path, or after it found no folder, the name is resolved afresh on
    // each call.
    return path.empty() ? ResolveIgnoreCase(dir, DbfFileName(name)) : path;
  }
  std::string Who() const { return Describe(name, FilePath()); }
  // A message about the current record's field with that place added:
  // "<message>, en la tabla SOLUC (<file>), registro 3, campo DIA".
  std::string Where(std::string_view message, std::string_view field) const {
    // current + 1 shows 1 for the first record and 0 when there is no current record.
    return std::string(message) + ", en " + Who() + ", registro " + std::to_string(current + 1) +
           ", campo " + Cp1252ToUtf8(field);
  }
  [[noreturn]] void Fail(const std::string& message, std::string_view field = {}) const {
    throw TableError(message, Place(field));
  }

  void RequireOpen() const {
    if (!fd.IsOpen())
      NotOpen();
  }
  // Failure paths stay out of line so the checks calling them remain small.
  [[noreturn, gnu::noinline, gnu::cold]] void NotOpen() const {
    Fail(Capitalised(Who()) + " no está abierta");
  }

  // The first field of that name, ASCII case ignored. A table has a few
  // dozen fields at most; code that reads a field in every record resolves
  // it once (FieldIndex) and reads it by position.
  const dbf::Field& FieldOf(std::string_view field) const {
    RequireOpen();
    // Only ASCII letters fold, so a field name with an accented CP1252 letter must match that
    // letter exactly.
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
    for (const dbf::Field& f : layout.fields) {
      if (f.name.size() == field.size() &&
          std::equal(field.begin(), field.end(), f.name.begin(),
                     [&](char a, char b) { return upper(a) == upper(b); }))
        return f;
    }
    // NoSuchField throws, so control never falls off the end of this function.
    NoSuchField(field);
  }

  [[noreturn, gnu::noinline, gnu::cold]] void NoSuchField(std::string_view field) const {
    Fail(Capitalised(Who()) + " no tiene el campo '" + Cp1252ToUtf8(field) + "'", field);
  }

  std::string_view Record(long index) const {
    // No bounds check: callers pass an index below count.
    return std::string_view(records).substr(static_cast<size_t>(index) * layout.recordLength,
                                            layout.recordLength);
  }
  // While editing or appending the buffer is read, otherwise the current record, otherwise a blank
  // record, so field reads never fail for want of a record.
  std::string_view CurrentRecord() const {
    if (state != State::Browse)
      return buffer;
    if (current < 0)
      return blank;
    return Record(current);
  }
  static std::string_view Raw(std::string_view record, const dbf::Field& f) {
    return record.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.width));
  }

  bool Visible(long index) const {
    std::string_view r = Record(index);
    // The first byte of each record is its deletion flag.
    if (r[0] == dbf::kDeleted)
      return false;
    // With no filter field resolved every undeleted record is visible; with one, the field's raw
    // bytes must match filterValue.
    return !filtered || filterOn == nullptr ||
           dbf::Matches(layout, *filterOn, Raw(r, *filterOn), filterValue);
  }

  void ApplyFilter() {
    // Cleared first, so a FieldOf that throws leaves no pointer into an earlier layout.
    filterOn = nullptr;
    if (filtered && hasFilter)
      filterOn = &FieldOf(filterField);
  }

  void GoFirst() {
    // When nothing is visible current stays -1 and eof true.
    current = -1;
    eof = true;
    for (long i = 0; i < static_cast<long>(count); ++i) {
      if (Visible(i)) {
        current = i;
        eof = false;
        return;
      }
    }
  }

  void GoNext() {
    // Scans forward from current; when nothing visible follows, only eof changes.
    for (long i = current + 1; i < static_cast<long>(count); ++i) {
      if (Visible(i)) {
        current = i;
        return;
      }
    }
    eof = true;  // the last record stays current, as the engine leaves it
  }

  void RequireEditing(std::string_view field) const {
    if (state == State::Browse)
      NotEditing(field);
  }
  [[noreturn, gnu::noinline, gnu::cold]] void NotEditing(std::string_view field) const {
    Fail(Capitalised(Who()) + " no está en edición: el campo '" + Cp1252ToUtf8(field) +
             "' solo se escribe tras Append o Edit",
         field);
  }

  void RequireChangeable() const {
    RequireOpen();
    // A production index is refused before the read-only check, whatever mode the table was opened
    // in.
    if (layout.productionIndex) {
      Fail(Capitalised(Who()) +
           " tiene un índice de producción (.MDX) que este programa no mantiene: no se le "
           "añaden ni se le cambian registros");
    }
    if (!writable)
      Fail(Capitalised(Who()) + " está abierta solo para lectura");
  }

  const dbf::Field& FieldAt(size_t index) const {
    RequireOpen();
    // A position out of range is reported counting from 1, e.g. index 5 names field "#6".
    if (index >= layout.fields.size())
      NoSuchField("#" + std::to_string(index + 1));
    return layout.fields[index];
  }

  template <typename Write>
  void SetField(std::string_view field, Write write) {
    SetField(FieldOf(field), write);
  }
  template <typename Write>
  void SetField(const dbf::Field& f, Write write) {
    const std::string_view field = f.name;
    RequireEditing(field);
    try {
      // The writer formats straight into the buffer at the field's offset; a FormatError becomes a
      // TableError, and a ConversionError gains the field's place.
      write(f, buffer.data() + f.offset);
    } catch (const dbf::FormatError& e) {
      Fail(Capitalised(Who()) + ": " + e.what(), field);
    } catch (const ConversionError& e) {
      throw ConversionError(e.what(), Place(field));
    }
  }

  // Writes the pending records and the header's count. On failure the
  // table is again what its file holds, and the error names the first
  // record that did not reach it.
  void Flush() {
    if (pending.empty())
      return;
    // The batch starts right after the written records, e.g. a 161-byte header and 10 written
    // records of 50 bytes give offset 661.
    const uint64_t at = static_cast<uint64_t>(layout.headerLength) +
                        static_cast<uint64_t>(written) * static_cast<uint64_t>(layout.recordLength);
    // The buffer keeps its room for the next batch.
    pending += dbf::kEndOfFile;
    // One write carries the batch and the end-of-file mark; the header's count at offset 1 follows
    // only if that succeeded.
    FileStatus err = fd.WriteAt(pending, at);
    pending.clear();
    // A FileStatus converts to true on success.
    if (err)
      err = fd.WriteAt(dbf::DateAndCount(count), 1);
    if (!err) {
      // Best effort: cut what part of the records reached the file, so that
      // it still ends after the records its header counts.
      if (fd.Truncate(at))
        fd.WriteAt(std::string(1, dbf::kEndOfFile), at);
      // Memory rolls back to the records the file holds, dropping the failed ones, and the cursor
      // is pulled back inside them.
      records.resize(static_cast<size_t>(written) * layout.recordLength);
      count = written;
      layout.recordCount = count;
      if (current >= static_cast<long>(count)) {
        current = static_cast<long>(count) - 1;
        eof = true;
      }
      state = State::Browse;  // an edit in progress goes with the failure
      throw TableError("No se puede escribir en " + Who() + ": " + err.cause,
                       Place({}, static_cast<long>(written) + 1));
    }
    // Every record counted in memory is now in the file.
    written = count;
  }

  void Post() {
    if (state == State::Browse)
      return;
    const bool inserting = state == State::Insert;
    // An appended record only joins the batch; it enters records at once so navigation sees it,
    // and reaches the file when the batch passes kPendingLimit or at a later Flush.
    if (inserting) {
      pending += buffer;
      records += buffer;
      current = static_cast<long>(count);
      ++count;
      layout.recordCount = count;
      eof = false;
      state = State::Browse;
      if (pending.size() >= kPendingLimit)
        Flush();
      return;
    }
    // An edited record is written where it stands, after the pending ones.
    Flush();
    // current is the record Edit copied; the header's count is rewritten after the record as in
    // Flush.
    const uint32_t index = static_cast<uint32_t>(current);
    const uint64_t at = static_cast<uint64_t>(layout.headerLength) +
                        static_cast<uint64_t>(index) * static_cast<uint64_t>(layout.recordLength);
    FileStatus err = fd.WriteAt(buffer, at);
    if (err)
      err = fd.WriteAt(dbf::DateAndCount(count), 1);
    // On failure the edit state stays, so the buffer is kept and Post can be tried again.
    if (!err) {
      throw TableError("No se puede escribir en " + Who() + ": " + err.cause,
                       Place({}, static_cast<long>(index) + 1));
    }
    // Memory changes only once the file holds the record.
    records.replace(static_cast<size_t>(index) * layout.recordLength, layout.recordLength, buffer);
    eof = false;
    state = State::Browse;
  }

  void Release() {
    // Drops the handle and every buffered record without writing them; capacity is released too.
    fd.Close();
    pending.clear();
    pending.shrink_to_fit();
    records.clear();
    records.shrink_to_fit();
    state = State::Browse;
    current = -1;
    eof = true;
    filterOn = nullptr;
  }
};

// The table stays closed until Open; only folder and name are kept.
Table::Table(fs::path dir, std::string name) : impl_(std::make_unique<Impl>()) {
  impl_->dir = std::move(dir);
  impl_->name = std::move(name);
}

Table::~Table() {
  if (!impl_)
    return;
  // A destructor must not throw: when Close fails the file and buffers are released anyway, and
  // unwritten records are lost.
  try {
    Close();
  } catch (const std::exception&) {
    impl_->Release();
  }
}

Table::Table(Table&&) noexcept = default;
// Closes this table's own file first, handling failure as the destructor does, before taking over
// the other's state; the moved-from Table holds no Impl afterwards.
Table& Table::operator=(Table&& other) noexcept {
  if (this != &other) {
    if (impl_) {
      try {
        Close();
      } catch (const std::exception&) {
        impl_->Release();
      }
    }
    impl_ = std::move(other.impl_);
  }
  return *this;
}

void Table::Open(OpenMode mode) {
  Impl& t = *impl_;
  // Opening an open table does nothing, whatever mode is asked.
  if (t.fd.IsOpen())
    return;
  const std::string file = DbfFileName(t.name);
  std::error_code ec;
  // A missing folder clears any path from an earlier open, so messages name dir and name again.
  if (!fs::is_directory(t.dir, ec)) {
    t.path.clear();
    t.Fail("No se encuentra el directorio " + t.dir.string() + " de la tabla " +
           Cp1252ToUtf8(t.name));
  }
  std::optional<fs::path> found = FindIgnoreCase(t.dir, file);
  // The path is set even when not found, so the message names the file looked for.
  t.path = found ? *found : t.dir / file;
  if (!found)
    t.Fail("No se encuentra " + t.Who());

  LockedFile fd;
  // Exclusive mode takes an exclusive lock, the other modes a shared one; the third argument is
  // true only for Shared.
  const FileStatus opened =
      fd.Open(t.path, mode == OpenMode::Exclusive ? FileUse::Exclusive : FileUse::Shared,
              mode == OpenMode::Shared);
  if (opened.kind == FileStatus::InUse)
    t.Fail(Capitalised(t.Who()) + " está en uso por otro programa");
  if (opened.kind == FileStatus::NotRegular)
    t.Fail(Capitalised(t.Who()) + " no es un archivo de tabla: " + opened.cause);
  if (!opened)
    t.Fail("No se puede abrir " + t.Who() + ": " + opened.cause);
  const bool writable = fd.Writable();

  std::string bytes;
  // The whole file is read at once; the records are copied out and the rest freed right after.
  if (FileStatus read = fd.ReadAll(bytes); !read) {
    t.Fail("No se puede leer " + t.Who() + ": " + read.cause);
  }
  try {
    // A header dbf cannot parse is reported as a damaged table, and the table stays closed.
    t.layout = dbf::ParseHeader(bytes);
  } catch (const dbf::FormatError& e) {
    t.Fail(Capitalised(t.Who()) + " está dañada: " + e.what());
  }
  t.count = t.layout.recordCount;
  t.written = t.count;
  // Only the records the header counts are kept; bytes after them, such as the end-of-file mark,
  // are dropped.
  t.records =
      bytes.substr(t.layout.headerLength, static_cast<size_t>(t.count) * t.layout.recordLength);
  bytes.clear();
  bytes.shrink_to_fit();
  t.deleted = 0;
  // The deleted count is taken once here and kept for RecordCount.
  for (uint32_t i = 0; i < t.count; ++i) {
    if (t.records[static_cast<size_t>(i) * t.layout.recordLength] == dbf::kDeleted)
      ++t.deleted;
  }
  t.blank = dbf::BlankRecord(t.layout);
  t.infos.clear();
  for (size_t i = 0; i < t.layout.fields.size(); ++i) {
    const dbf::Field& f = t.layout.fields[i];
    t.infos.push_back(FieldInfo{f.name, f.type, f.width, f.decimals});
  }
  // The descriptor moves into the table only after the header parsed, so any failure above leaves
  // it closed.
  t.fd = std::move(fd);
  t.writable = writable;
  t.state = Impl::State::Browse;
  try {
    // A filter naming a field this table lacks closes it again and lets the error through.
    t.ApplyFilter();
  } catch (...) {
    t.Release();
    throw;
  }
  t.GoFirst();
}

void Table::Close() {
  Impl& t = *impl_;
  if (!t.fd.IsOpen())
    return;
  // An edit in progress is posted and the batch flushed; whatever fails, the file is released
  // before the error goes on.
  try {
    t.Post();
    t.Flush();
  } catch (...) {
    t.Release();
    throw;
  }
  t.Release();
}

bool Table::Active() const {
  return impl_->fd.IsOpen();
}
const std::string& Table::Name() const {
  return impl_->name;
}
fs::path Table::FilePath() const {
  return impl_->FilePath();
}
const std::vector<FieldInfo>& Table::Fields() const {
  return impl_->infos;
}

void Table::First() {
  impl_->RequireOpen();
  impl_->Post();
  impl_->GoFirst();
}

void Table::Next() {
  impl_->RequireOpen();
  impl_->Post();
  // At the end Next stays where it is.
  if (!impl_->eof)
    impl_->GoNext();
}

bool Table::Eof() const {
  // A record being appended counts as current, so Eof is false during Insert.
  return impl_->state == Impl::State::Insert ? false : impl_->eof;
}

void Table::Go(long recordNumber) {
  Impl& t = *impl_;
  t.RequireOpen();
  t.Post();
  // Record numbers count from 1 over all records, deleted ones included, and the filter is not
  // consulted; a deleted record cannot be made current.
  if (recordNumber < 1 || recordNumber > static_cast<long>(t.count))
    t.Fail(Capitalised(t.Who()) + " no tiene el registro " + std::to_string(recordNumber));
  if (t.Record(recordNumber - 1)[0] == dbf::kDeleted)
    t.Fail("El registro " + std::to_string(recordNumber) + " de " + t.Who() + " está borrado");
  t.current = recordNumber - 1;
  t.eof = false;
}

long Table::RecordNumber() const {
  const Impl& t = *impl_;
  // 0 while appending or with no current record; otherwise the record's position in the file
  // counting from 1.
  if (t.state == Impl::State::Insert || t.eof || t.current < 0)
    return 0;
  return t.current + 1;
}

void Table::Append() {
  Impl& t = *impl_;
  t.RequireChangeable();
  t.Post();
  // Any open edit is posted first; the new record joins the table only at the next Post or move.
  t.buffer = t.blank;
  t.state = Impl::State::Insert;
}

void Table::Edit() {
  Impl& t = *impl_;
  t.RequireChangeable();
  // An Edit or Append already in progress is left as it is.
  if (t.state != Impl::State::Browse)
    return;
  if (t.current < 0 || t.eof)
    t.Fail(Capitalised(t.Who()) + " no tiene un registro actual que editar");
  // A copy, so the record in memory changes only when Post writes it.
  t.buffer = std::string(t.Record(t.current));
  t.state = Impl::State::Edit;
}

void Table::Post() {
  impl_->RequireOpen();
  impl_->Post();
}

bool Table::Locate(std::string_view fields, const std::vector<std::string>& values) {
  Impl& t = *impl_;
  t.RequireOpen();
  std::vector<const dbf::Field*> wanted;
  std::string_view rest = fields;
  // Names split at ';' with spaces trimmed, e.g. "DIA; HORA" gives two fields; a name the table
  // lacks, an empty one included, throws before the search.
  for (;;) {
    size_t semi = rest.find(';');
    std::string_view one = rest.substr(0, semi);
    while (!one.empty() && one.front() == ' ')
      one.remove_prefix(1);
    while (!one.empty() && one.back() == ' ')
      one.remove_suffix(1);
    wanted.push_back(&t.FieldOf(one));
    if (semi == std::string_view::npos)
      break;
    rest.remove_prefix(semi + 1);
  }
  if (wanted.size() != values.size()) {
    t.Fail("Búsqueda en " + t.Who() + " con " + std::to_string(wanted.size()) + " campos y " +
           std::to_string(values.size()) + " valores");
  }
  // Posting comes after the arguments are checked, so a bad call leaves an edit in progress
  // unposted.
  t.Post();
  // Each search starts at the first record, honours deletion marks and the filter, and leaves the
  // cursor alone when nothing matches.
  for (long i = 0; i < static_cast<long>(t.count); ++i) {
    if (!t.Visible(i))
      continue;
    std::string_view r = t.Record(i);
    bool all = true;
    for (size_t k = 0; all && k < wanted.size(); ++k) {
      all = dbf::Matches(t.layout, *wanted[k], Impl::Raw(r, *wanted[k]), values[k]);
    }
    if (all) {
      t.current = i;
      t.eof = false;
      return true;
    }
  }
  return false;
}

std::string Table::AsString(std::string_view field) const {
  // Resolved to a position, then read through the positional form.
  return AsStringAt(FieldIndex(field));
}

int32_t Table::AsInteger(std::string_view field) const {
  return AsIntegerAt(FieldIndex(field));
}

double Table::AsFloat(std::string_view field) const {
  const Impl& t = *impl_;
  const dbf::Field& f = t.FieldOf(field);
  std::string_view raw = Impl::Raw(t.CurrentRecord(), f);
  try {
    if (dbf::IsNumeric(t.layout, f))
      return dbf::ReadNumber(t.layout, f, raw).value_or(0.0);
    // Other field types are parsed from their text; text that is no number raises a
    // ConversionError.
    const std::string text = dbf::ReadText(t.layout, f, raw);
    if (std::optional<double> v = dbf::ParseNumber(text))
      return *v;
    throw ConversionError("'" + Cp1252ToUtf8(text) + "' is not a valid floating point value");
  } catch (const ConversionError& e) {
    // Every ConversionError is rethrown with the table, record and field in its message and place.
    throw ConversionError(t.Where(e.what(), field), t.Place(field, t.current + 1));
  }
}

bool Table::IsBlank(std::string_view field) const {
  const dbf::Field& f = impl_->FieldOf(field);
  return dbf::IsBlank(impl_->layout, f, Impl::Raw(impl_->CurrentRecord(), f));
}

void Table::SetString(std::string_view field, std::string_view value) {
  impl_->SetField(field, [&](const dbf::Field& f, char* out) {
    if (f.type == 'C')
      dbf::WriteCharacter(f, value, out);
    else
      dbf::WriteText(impl_->layout, f, value, out);
  });
}

void Table::SetInteger(std::string_view field, int64_t value) {
  impl_->SetField(field, [&](const dbf::Field& f, char* out) {
    dbf::WriteInteger(impl_->layout, f, value, out);
  });
}

void Table::SetFloat(std::string_view field, double value) {
  impl_->SetField(field, [&](const dbf::Field& f, char* out) {
    dbf::WriteFloat(impl_->layout, f, value, out);
  });
}

void Table::SetBoolean(std::string_view field, bool value) {
  impl_->SetField(field, [&](const dbf::Field& f, char* out) {
    dbf::WriteBoolean(impl_->layout, f, value, out);
  });
}

size_t Table::FieldIndex(std::string_view field) const {
  const Impl& t = *impl_;
  // The position comes from the field's address within layout.fields.
  return static_cast<size_t>(&t.FieldOf(field) - t.layout.fields.data());
}

std::string Table::AsStringAt(size_t field) const {
  const dbf::Field& f = impl_->FieldAt(field);
  return dbf::ReadText(impl_->layout, f, Impl::Raw(impl_->CurrentRecord(), f));
}

int32_t Table::AsIntegerAt(size_t field) const {
  const Impl& t = *impl_;
  const dbf::Field& f = t.FieldAt(field);
  std::string_view raw = Impl::Raw(t.CurrentRecord(), f);
  try {
    if (!dbf::IsNumeric(t.layout, f))
      return StrToInt(dbf::ReadText(t.layout, f, raw));
    if (dbf::IsBlank(t.layout, f, raw))
      return 0;
    std::optional<int64_t> whole = dbf::ReadWhole(t.layout, f, raw);
    if (!whole || *whole < INT32_MIN || *whole > INT32_MAX) {
      throw ConversionError(NotAnIntegerMessage(dbf::ReadText(t.layout, f, raw)));
    }
    return static_cast<int32_t>(*whole);
  } catch (const ConversionError& e) {
    throw ConversionError(t.Where(e.what(), f.name), t.Place(f.name, t.current + 1));
  }
}

bool Table::SetStringAt(size_t field, std::string_view value) {
  const dbf::Field& f = impl_->FieldAt(field);
  impl_->SetField(f, [&](const dbf::Field& g, char* out) {
    if (g.type == 'C')
      dbf::WriteCharacter(g, value, out);
    else
      dbf::WriteText(impl_->layout, g, value, out);
  });
  // True when a character value is longer than the field's width; always false for other types.
  return f.type == 'C' && value.size() > static_cast<size_t>(f.width);
}

void Table::SetFloatAt(size_t field, double value) {
  impl_->SetField(impl_->FieldAt(field), [&](const dbf::Field& f, char* out) {
    dbf::WriteFloat(impl_->layout, f, value, out);
  });
}

void Table::SetBooleanAt(size_t field, bool value) {
  impl_->SetField(impl_->FieldAt(field), [&](const dbf::Field& f, char* out) {
    dbf::WriteBoolean(impl_->layout, f, value, out);
  });
}

long Table::RecordCount() const {
  impl_->RequireOpen();
  // Deleted records are left out; the filter is not applied.
  return static_cast<long>(impl_->count) - impl_->deleted;
}

void Table::SetFilter(std::string_view expression) {
  Impl& t = *impl_;
  // FIELD= 'value', the inner quotes doubled; blanks around the parts.
  auto bad = [&]() {
    t.Fail("Filtro no admitido en " + t.Who() + ": " + Cp1252ToUtf8(expression) +
           " (se espera CAMPO= 'valor')");
  };
  std::string_view e = expression;
  size_t eq = e.find('=');
  if (eq == std::string_view::npos)
    bad();
  std::string_view field = e.substr(0, eq);
  while (!field.empty() && field.front() == ' ')
    field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ')
    field.remove_suffix(1);
  std::string_view rest = e.substr(eq + 1);
  while (!rest.empty() && rest.front() == ' ')
    rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == ' ')
    rest.remove_suffix(1);
  // After trimming, the value must be quoted at both ends, e.g. DIA= 'L''M' gives field DIA and
  // value L'M; a lone inner quote is refused.
  if (field.empty() || rest.size() < 2 || rest.front() != '\'' || rest.back() != '\'')
    bad();
  std::string value;
  std::string_view inner = rest.substr(1, rest.size() - 2);
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '\'') {
      if (i + 1 >= inner.size() || inner[i + 1] != '\'')
        bad();
      ++i;
    }
    value += inner[i];
  }
  // A valid filter is stored even while the table is closed or filtering is off; it takes effect
  // at the next Open or SetFiltered(true).
  t.filterField = std::string(field);
  t.filterValue = std::move(value);
  t.hasFilter = true;
  // Only a live, switched-on filter moves the cursor: the open edit is posted and the first
  // matching record becomes current.
  if (t.fd.IsOpen() && t.filtered) {
    t.Post();
    t.ApplyFilter();
    t.GoFirst();
  }
}

void Table::SetFiltered(bool on) {
  Impl& t = *impl_;
  // The flag is kept while closed; on an open table either setting posts, resolves the field again
  // and returns to the first visible record.
  t.filtered = on;
  if (!t.fd.IsOpen())
    return;
  t.Post();
  t.ApplyFilter();
  t.GoFirst();
}

}  // namespace trasvelo::platform
