// The INI engine: whole-file reads, edits by line, durable rewrites through a temporary file,
// and new sections appended in place. A failed write leaves the old file as it was; a crash
// leaves the old file or the new one, or (during an append) the old one with the new section
// cut short at its end, which reads as a section whose last key or keys are cut or missing.
#include "platform/ProfileStrings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Text.h"

namespace hovk {

namespace {

std::string_view Trim(std::string_view s) {
    constexpr std::string_view blanks = " \t";
    size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// The first `c` that is a character of its own: the second byte of a two-byte character may
// have the same value as ']'.
size_t FindChar(std::string_view s, char c) {
    for (size_t i = 0; i < s.size(); i += IsGbkLeadByte(static_cast<uint8_t>(s[i])) ? 2 : 1)
        if (s[i] == c) return i;
    return std::string_view::npos;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    a = Trim(a);
    b = Trim(b);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size();) {
        if (IsGbkLeadByte(static_cast<uint8_t>(a[i]))) {
            if (a.substr(i, 2) != b.substr(i, 2)) return false;
            i += 2;
        } else {
            if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
            ++i;
        }
    }
    return true;
}

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;
    std::string_view value;
    // A "[" line without its "]": it ends the section before it but opens none that any name
    // matches, so that the keys after it cannot leak into the section above.
    bool broken_header = false;
};

ParsedLine Parse(std::string_view line) {
    ParsedLine parsed;
    std::string_view text = Trim(line);
    if (text.empty() || text[0] == ';') return parsed;
    if (text[0] == '[') {
        parsed.kind = LineKind::Section;
        size_t close = FindChar(text.substr(1), ']');
        if (close == std::string_view::npos)
            parsed.broken_header = true;
        else
            parsed.name = Trim(text.substr(1, close));
        return parsed;
    }
    size_t equals = FindChar(text, '=');
    if (equals == std::string_view::npos) return parsed;
    parsed.kind = LineKind::Key;
    parsed.name = Trim(text.substr(0, equals));
    parsed.value = Trim(text.substr(equals + 1));
    return parsed;
}

// The name as SameName compares it: trimmed, ASCII letters in lower case, two-byte characters
// as they are. Two names are the same exactly when their keys are equal.
std::string NameKey(std::string_view name) {
    name = Trim(name);
    std::string key(name);
    for (size_t i = 0; i < key.size();) {
        if (IsGbkLeadByte(static_cast<uint8_t>(key[i]))) {
            i += 2;
        } else {
            key[i] = LowerAscii(key[i]);
            ++i;
        }
    }
    return key;
}

// Each line of `bytes` without its line end ("\n", or "\r\n").
template <class Visit>
void ForEachLine(std::string_view bytes, Visit visit) {
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        visit(line);
        start = end + 1;
    }
}

// The line end the file uses, by its first line break; a file without one gets "\r\n".
std::string LineEnd(std::string_view bytes) {
    const size_t first_break = bytes.find('\n');
    return first_break != std::string_view::npos && (first_break == 0 || bytes[first_break - 1] != '\r') ? "\n" : "\r\n";
}

struct Document {
    std::vector<std::string> lines;  // without their line ends
    std::string line_end = "\r\n";
};

Document Parsed(std::string_view bytes) {
    Document doc;
    doc.lines.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    doc.line_end = LineEnd(bytes);
    ForEachLine(bytes, [&](std::string_view line) { doc.lines.emplace_back(line); });
    return doc;
}

std::optional<Document> Load(const std::string& file) {
    FileContents contents = ReadFileContents(file, ProfileFileCap);
    if (contents.status != FileStatus::Read) return std::nullopt;
    return Parsed(contents.bytes);
}

std::function<bool(RewriteStep)>& RewriteFault() {
    static std::function<bool(RewriteStep)> fault;
    return fault;
}

bool StepFails(RewriteStep step) {
    const auto& fault = RewriteFault();
    return fault && fault(step);
}

// 0, or the error that stopped the write.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return EIO;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}

// A step a test fails stands for a lost device.
constexpr int FaultError = EIO;

std::string WriteProblem(int error) { return "cannot be written: " + std::generic_category().message(error); }

// A rewritten file keeps the old file's permissions; a new one stays readable by its owner
// alone, as the temporary file was made.
int KeepMode(int fd, const std::string& file) {
    struct stat old {};
    if (::stat(file.c_str(), &old) != 0 || ::fchmod(fd, old.st_mode & 07777) == 0) return 0;
    return errno;
}

void SyncFolder(const std::filesystem::path& folder) {
    // A folder that cannot be synced (some file systems refuse it) does not undo what is done.
    const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd >= 0) {
        ::fsync(folder_fd);
        ::close(folder_fd);
    }
}

// The letters mkostemp fills in at the end of a temporary file's name: six, each an ASCII letter
// or digit.
constexpr std::string_view UniqueLetters = "XXXXXX";

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// The name a rewrite's temporary file takes beside the file, before its last letters are made
// unique: hidden, and plainly the file's.
std::string TemporaryName(const std::filesystem::path& path) {
    return "." + path.filename().string() + "." + std::string(UniqueLetters);
}

bool IsUniqueLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The new contents go to a temporary file of a unique name in the same folder, reach the disk,
// and only then take the old file's place in one rename; the folder is synced so that the
// rename itself survives a crash. Whatever fails on the way, the old file stays as it was and
// the temporary file goes. 0, or the error that stopped it.
int Save(const std::string& file, const Document& doc) {
    if (file.empty()) return ENOENT;
    size_t total = 0;
    for (const std::string& line : doc.lines) total += line.size() + doc.line_end.size();
    std::string bytes;
    bytes.reserve(total);
    for (const std::string& line : doc.lines) bytes.append(line).append(doc.line_end);

    const std::filesystem::path path(file);
    const std::filesystem::path folder = FolderOf(path);
    std::string temporary = (folder / TemporaryName(path)).string();
    if (StepFails(RewriteStep::Create)) return FaultError;
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    int error = StepFails(RewriteStep::Write) ? FaultError : WriteAll(fd, bytes);
    if (!error) error = KeepMode(fd, file);
    if (!error) error = StepFails(RewriteStep::Sync) ? FaultError : ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error) error = StepFails(RewriteStep::Rename) ? FaultError : ::rename(temporary.c_str(), file.c_str()) == 0 ? 0 : errno;
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    SyncFolder(folder);
    return 0;
}

// Appends `bytes` to the file, which held `old_size` bytes when it was read, and syncs it. On
// any failure the file is cut back to `old_size`, so what it held stays whole. 0, or the error;
// on success `after` is the file as the append left it.
int Append(const std::string& file, size_t old_size, std::string_view bytes, struct stat& after) {
    if (StepFails(RewriteStep::Create)) return FaultError;
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uintmax_t>(info.st_size) != old_size) {
        // Someone else changed the file since it was read: nothing is written over that.
        ::close(fd);
        return EAGAIN;
    }
    int error = 0;
    if (StepFails(RewriteStep::Write)) {
        WriteAll(fd, bytes.substr(0, bytes.size() / 2));
        error = FaultError;
    } else {
        error = WriteAll(fd, bytes);
    }
    if (!error) error = StepFails(RewriteStep::Sync) ? FaultError : ::fsync(fd) == 0 ? 0 : errno;
    if (!error && ::fstat(fd, &after) != 0) error = errno;
    if (error) {
        ::ftruncate(fd, static_cast<off_t>(old_size));
        ::fsync(fd);
    }
    if (::close(fd) != 0 && !error) {
        error = errno;
        ::truncate(file.c_str(), static_cast<off_t>(old_size));
    }
    return error;
}

// Each stretch of lines that belongs to a section of this name: its header line and the line
// after its last one.
struct SectionLines {
    size_t header;
    size_t end;
};

std::vector<SectionLines> FindSections(const Document& doc, std::string_view section) {
    std::vector<SectionLines> found;
    bool open = false;
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        ParsedLine parsed = Parse(doc.lines[i]);
        if (parsed.kind != LineKind::Section) continue;
        if (open) found.back().end = i;
        open = !parsed.broken_header && SameName(parsed.name, section);
        if (open) found.push_back({i, doc.lines.size()});
    }
    return found;
}

// The lines of `key` in the sections, in file order; reading takes the first.
std::vector<size_t> FindKeys(const Document& doc, const std::vector<SectionLines>& sections, std::string_view key) {
    std::vector<size_t> found;
    for (const SectionLines& s : sections)
        for (size_t i = s.header + 1; i < s.end; ++i) {
            ParsedLine parsed = Parse(doc.lines[i]);
            if (parsed.kind == LineKind::Key && SameName(parsed.name, key)) found.push_back(i);
        }
    return found;
}

// What the C string the game code passes would hold, on one line.
std::string OneLine(std::string_view text) {
    std::string line(text.substr(0, text.find('\0')));
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

std::string Unquoted(std::string_view value, size_t buffer_size) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return TruncateGbk(value, buffer_size - 1);
}

}  // namespace

ProfileFile::ProfileFile(std::string_view bytes) : status_(FileStatus::Read) {
    std::unordered_map<std::string, std::string>* section = nullptr;
    ForEachLine(bytes, [&](std::string_view line) {
        const ParsedLine parsed = Parse(line);
        if (parsed.kind == LineKind::Section)
            section = parsed.broken_header ? nullptr : &sections_[NameKey(parsed.name)];
        else if (parsed.kind == LineKind::Key && section)
            section->try_emplace(NameKey(parsed.name), parsed.value);
    });
}

ProfileFile ProfileFile::Read(const std::string& file) {
    FileContents contents = ReadFileContents(file, ProfileFileCap);
    ProfileFile read = contents.status == FileStatus::Read ? ProfileFile(contents.bytes) : ProfileFile();
    read.status_ = contents.status;
    read.problem_ = std::move(contents.problem);
    return read;
}

std::string ProfileFile::Get(std::string_view section, std::string_view key, size_t buffer_size) const {
    if (buffer_size == 0) return {};
    const auto keys = sections_.find(NameKey(section));
    if (keys == sections_.end()) return {};
    const auto value = keys->second.find(NameKey(key));
    return value == keys->second.end() ? std::string() : Unquoted(value->second, buffer_size);
}

std::string GetProfileString(const std::string& file, std::string_view section, std::string_view key,
                             size_t buffer_size) {
    return ProfileFile::Read(file).Get(section, key, buffer_size);
}

namespace {

// A file that is there but cannot be read is left alone: a rewrite would lose its lines.
std::optional<Document> LoadForEdit(const std::string& file) {
    if (file.empty()) return std::nullopt;
    FileContents contents = ReadFileContents(file, ProfileFileCap);
    if (contents.status == FileStatus::Missing) return Document{};
    if (contents.status != FileStatus::Read) return std::nullopt;
    return Parsed(contents.bytes);
}

void SetKey(Document& doc, std::string_view section, std::string_view key, std::string_view value) {
    const std::string section_name = OneLine(section);
    const std::string key_name = OneLine(key);
    const std::string line = key_name + "=" + OneLine(value);
    std::vector<SectionLines> sections = FindSections(doc, section_name);
    std::vector<size_t> keys = FindKeys(doc, sections, key_name);
    if (!keys.empty()) {
        doc.lines[keys.front()] = line;
    } else if (!sections.empty()) {
        // After the section's last line that is not blank, so the blank lines that part it from
        // the next section stay where they are.
        size_t at = sections.front().end;
        while (at > sections.front().header + 1 && Trim(doc.lines[at - 1]).empty()) --at;
        doc.lines.insert(doc.lines.begin() + static_cast<ptrdiff_t>(at), line);
    } else {
        doc.lines.push_back("[" + section_name + "]");
        doc.lines.push_back(line);
    }
}

// The lines of a section, as SetKey writes them, and the names they read back as.
struct SectionText {
    std::string header;
    std::vector<std::string> lines;
    std::vector<std::string> names;  // NameKey of each line's key
};

// The section's header and key lines, one per key, each later value of a key in the place of
// its first; none when a name would not read back as itself (a key that starts with "[" or
// holds "=", a section name that holds "]"), for which only SetKey's step-by-step edits give
// what WriteProfileString calls would.
std::optional<SectionText> SectionLinesOf(std::string_view section, std::span<const ProfileEntry> entries) {
    SectionText text;
    const std::string section_name = OneLine(section);
    text.header = "[" + section_name + "]";
    const ParsedLine header = Parse(text.header);
    if (header.kind != LineKind::Section || header.broken_header || !SameName(header.name, section_name)) return std::nullopt;
    std::unordered_map<std::string, size_t> at;
    for (const ProfileEntry& entry : entries) {
        const std::string key_name = OneLine(entry.key);
        std::string line = key_name + "=" + OneLine(entry.value);
        const ParsedLine parsed = Parse(line);
        if (parsed.kind != LineKind::Key || !SameName(parsed.name, key_name)) return std::nullopt;
        std::string name = NameKey(key_name);
        const auto [place, added] = at.try_emplace(name, text.lines.size());
        if (added) {
            text.lines.push_back(std::move(line));
            text.names.push_back(std::move(name));
        } else {
            text.lines[place->second] = std::move(line);
        }
    }
    return text;
}

// The name (as NameKey gives it) of every section the file holds.
std::unordered_set<std::string> SectionNames(std::string_view bytes) {
    std::unordered_set<std::string> names;
    ForEachLine(bytes, [&](std::string_view line) {
        const std::string_view text = Trim(line);
        if (text.empty() || text[0] != '[') return;
        const ParsedLine parsed = Parse(text);
        if (!parsed.broken_header) names.insert(NameKey(parsed.name));
    });
    return names;
}

// The bytes that append the section to a file whose last line ends (or, with `break_first`,
// does not yet end) with `line_end`.
std::string SectionBytes(const SectionText& text, const std::string& line_end, bool break_first) {
    std::string bytes = break_first ? line_end : "";
    bytes.append(text.header).append(line_end);
    for (const std::string& line : text.lines) bytes.append(line).append(line_end);
    return bytes;
}

// The file as the last append through here left it, and the names of its sections. A hand
// history grows by one new section a hand: while the file is the one left then (the same file,
// size and time of change, so nobody else has written it), the next new section goes on its end
// without the whole file read and scanned again, and a hand costs the same however many hands
// came before it.
struct AppendedFile {
    std::string path;
    struct stat left {};
    std::string line_end;
    std::unordered_set<std::string> sections;

    bool StillAt(const std::string& file, const struct stat& now) const {
        return !path.empty() && path == file && S_ISREG(now.st_mode) && now.st_dev == left.st_dev &&
               now.st_ino == left.st_ino && now.st_size == left.st_size && now.st_mtim.tv_sec == left.st_mtim.tv_sec &&
               now.st_mtim.tv_nsec == left.st_mtim.tv_nsec && static_cast<uintmax_t>(now.st_size) <= ProfileFileCap;
    }
};

std::mutex& AppendedLock() {
    static std::mutex lock;
    return lock;
}

AppendedFile& Appended() {
    static AppendedFile appended;
    return appended;
}

// The keys set in a document in one pass over it: each key's line where SetKey would put it.
void SetKeys(Document& doc, const SectionText& text) {
    const std::vector<SectionLines> sections = FindSections(doc, Parse(text.header).name);
    if (sections.empty()) {
        doc.lines.push_back(text.header);
        doc.lines.insert(doc.lines.end(), text.lines.begin(), text.lines.end());
        return;
    }
    // The first line of each key in the sections, in file order.
    std::unordered_map<std::string, size_t> existing;
    for (const SectionLines& s : sections)
        for (size_t i = s.header + 1; i < s.end; ++i) {
            const ParsedLine parsed = Parse(doc.lines[i]);
            if (parsed.kind == LineKind::Key) existing.try_emplace(NameKey(parsed.name), i);
        }
    std::vector<std::string> added;
    for (size_t k = 0; k < text.lines.size(); ++k) {
        if (const auto line = existing.find(text.names[k]); line != existing.end())
            doc.lines[line->second] = text.lines[k];
        else
            added.push_back(text.lines[k]);
    }
    size_t at = sections.front().end;
    while (at > sections.front().header + 1 && Trim(doc.lines[at - 1]).empty()) --at;
    doc.lines.insert(doc.lines.begin() + static_cast<ptrdiff_t>(at), added.begin(), added.end());
}

ProfileWrite Refused(FileContents& contents) {
    ProfileWrite result;
    result.old_file = contents.status;
    result.problem = std::move(contents.problem);
    return result;
}

ProfileWrite Outcome(FileStatus old_file, int error) {
    ProfileWrite result;
    result.old_file = old_file;
    result.written = error == 0;
    if (error) result.problem = WriteProblem(error);
    return result;
}

}  // namespace

bool WriteProfileString(const std::string& file, std::string_view section, std::string_view key,
                        std::string_view value) {
    std::optional<Document> doc = LoadForEdit(file);
    if (!doc) return false;
    SetKey(*doc, section, key, value);
    return Save(file, *doc) == 0;
}

ProfileWrite WriteProfileStrings(const std::string& file, std::string_view section, std::span<const ProfileEntry> entries) {
    if (entries.empty()) return Outcome(FileStatus::Read, 0);
    if (file.empty()) return Outcome(FileStatus::Missing, ENOENT);
    const std::optional<SectionText> text = SectionLinesOf(section, entries);
    const std::string name = text ? NameKey(Parse(text->header).name) : std::string();
    std::lock_guard lock(AppendedLock());
    AppendedFile& appended = Appended();
    struct stat now {};
    if (text && ::stat(file.c_str(), &now) == 0 && appended.StillAt(file, now) && !appended.sections.contains(name)) {
        const int error = Append(file, static_cast<size_t>(now.st_size), SectionBytes(*text, appended.line_end, false), appended.left);
        if (error) appended = {};
        else appended.sections.insert(name);
        return Outcome(FileStatus::Read, error);
    }
    if (appended.path == file) appended = {};
    FileContents contents = ReadFileContents(file, ProfileFileCap);
    if (contents.status != FileStatus::Read && contents.status != FileStatus::Missing) return Refused(contents);
    if (text && contents.status == FileStatus::Read && !contents.bytes.empty()) {
        std::unordered_set<std::string> sections = SectionNames(contents.bytes);
        if (!sections.contains(name)) {
            const std::string line_end = LineEnd(contents.bytes);
            struct stat after {};
            const int error = Append(file, contents.bytes.size(), SectionBytes(*text, line_end, contents.bytes.back() != '\n'), after);
            if (!error) {
                sections.insert(name);
                appended = {file, after, line_end, std::move(sections)};
            }
            return Outcome(contents.status, error);
        }
    }
    Document doc = Parsed(contents.bytes);
    if (text) {
        SetKeys(doc, *text);
    } else {
        for (const ProfileEntry& entry : entries) SetKey(doc, section, entry.key, entry.value);
    }
    return Outcome(contents.status, Save(file, doc));
}

void SetRewriteFault(std::function<bool(RewriteStep)> fault) { RewriteFault() = std::move(fault); }

void RemoveRewriteLeftovers(const std::string& file) {
    if (file.empty()) return;
    const std::filesystem::path path(file);
    const std::filesystem::path folder = FolderOf(path);
    const std::string pattern = TemporaryName(path);
    const std::string_view prefix = std::string_view(pattern).substr(0, pattern.size() - UniqueLetters.size());
    std::vector<std::filesystem::path> leftovers;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.size() == pattern.size() && name.starts_with(prefix) &&
            std::all_of(name.begin() + static_cast<ptrdiff_t>(prefix.size()), name.end(), IsUniqueLetter))
            leftovers.push_back(entry->path());
    }
    // Only what a rewrite of ours makes: a regular file of this user, never a link, a folder or
    // another user's file that happens to bear such a name.
    for (const std::filesystem::path& leftover : leftovers) {
        struct stat info {};
        if (::lstat(leftover.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
            ::unlink(leftover.c_str());
    }
}

bool DeleteProfileKey(const std::string& file, std::string_view section, std::string_view key) {
    std::optional<Document> doc = Load(file);
    if (!doc) return true;
    // Every copy goes, so that no later duplicate shows through once the first is deleted.
    std::vector<size_t> keys = FindKeys(*doc, FindSections(*doc, section), key);
    if (keys.empty()) return true;
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) doc->lines.erase(doc->lines.begin() + static_cast<ptrdiff_t>(*it));
    return Save(file, *doc) == 0;
}

bool DeleteProfileSection(const std::string& file, std::string_view section) {
    std::optional<Document> doc = Load(file);
    if (!doc) return true;
    std::vector<SectionLines> sections = FindSections(*doc, section);
    if (sections.empty()) return true;
    for (auto it = sections.rbegin(); it != sections.rend(); ++it)
        doc->lines.erase(doc->lines.begin() + static_cast<ptrdiff_t>(it->header),
                         doc->lines.begin() + static_cast<ptrdiff_t>(it->end));
    return Save(file, *doc) == 0;
}

}  // namespace hovk
