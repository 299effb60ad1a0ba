// The INI engine: whole-file reads, edits by line, and durable rewrites through a temporary file
// so that neither a failed write nor a crash leaves anything but the old file or the new one.
#include "platform/ProfileStrings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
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

struct Document {
    std::vector<std::string> lines;  // without their line ends
    std::string line_end = "\r\n";
};

std::optional<Document> Load(const std::string& file) {
    if (file.empty()) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // The history file grows by a section a hand and is read whole for every write: read it
    // in one piece of its own size rather than growing a buffer to it step by step.
    std::string bytes;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec) bytes.reserve(static_cast<size_t>(size));
    bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    Document doc;
    doc.lines.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    size_t first_break = bytes.find('\n');
    if (first_break != std::string::npos && (first_break == 0 || bytes[first_break - 1] != '\r')) doc.line_end = "\n";
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        doc.lines.push_back(std::move(line));
        start = end + 1;
    }
    return doc;
}

std::function<bool(RewriteStep)>& RewriteFault() {
    static std::function<bool(RewriteStep)> fault;
    return fault;
}

bool StepFails(RewriteStep step) {
    const auto& fault = RewriteFault();
    return fault && fault(step);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// A rewritten file keeps the old file's permissions; a new one stays readable by its owner
// alone, as the temporary file was made.
bool KeepMode(int fd, const std::string& file) {
    struct stat old {};
    return ::stat(file.c_str(), &old) != 0 || ::fchmod(fd, old.st_mode & 07777) == 0;
}

// The new contents go to a temporary file of a unique name in the same folder, reach the disk,
// and only then take the old file's place in one rename; the folder is synced so that the
// rename itself survives a crash. Whatever fails on the way, the old file stays as it was and
// the temporary file goes.
bool Save(const std::string& file, const Document& doc) {
    if (file.empty()) return false;
    size_t total = 0;
    for (const std::string& line : doc.lines) total += line.size() + doc.line_end.size();
    std::string bytes;
    bytes.reserve(total);
    for (const std::string& line : doc.lines) bytes.append(line).append(doc.line_end);

    const std::filesystem::path path(file);
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = StepFails(RewriteStep::Create) ? -1 : ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool written = !StepFails(RewriteStep::Write) && WriteAll(fd, bytes) && KeepMode(fd, file);
    written = written && !StepFails(RewriteStep::Sync) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || StepFails(RewriteStep::Rename) || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The new file is in place; a folder that cannot be synced (some file systems refuse it)
    // does not undo that.
    const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd >= 0) {
        ::fsync(folder_fd);
        ::close(folder_fd);
    }
    return true;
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

}  // namespace

std::string GetProfileString(const std::string& file, std::string_view section, std::string_view key,
                             size_t buffer_size) {
    std::optional<Document> doc = Load(file);
    if (!doc || buffer_size == 0) return {};
    std::vector<size_t> keys = FindKeys(*doc, FindSections(*doc, section), key);
    if (keys.empty()) return {};
    std::string_view value = Parse(doc->lines[keys.front()]).value;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return TruncateGbk(value, buffer_size - 1);
}

namespace {

// A file that is there but cannot be read is left alone: a rewrite would lose its lines.
std::optional<Document> LoadForEdit(const std::string& file) {
    std::optional<Document> loaded = Load(file);
    std::error_code ec;
    if (!loaded && !file.empty() && std::filesystem::exists(file, ec)) return std::nullopt;
    return std::move(loaded).value_or(Document{});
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

}  // namespace

bool WriteProfileString(const std::string& file, std::string_view section, std::string_view key,
                        std::string_view value) {
    std::optional<Document> doc = LoadForEdit(file);
    if (!doc) return false;
    SetKey(*doc, section, key, value);
    return Save(file, *doc);
}

bool WriteProfileStrings(const std::string& file, std::string_view section, std::span<const ProfileEntry> entries) {
    if (entries.empty()) return true;
    std::optional<Document> doc = LoadForEdit(file);
    if (!doc) return false;
    for (const ProfileEntry& entry : entries) SetKey(*doc, section, entry.key, entry.value);
    return Save(file, *doc);
}

void SetRewriteFault(std::function<bool(RewriteStep)> fault) { RewriteFault() = std::move(fault); }

bool DeleteProfileKey(const std::string& file, std::string_view section, std::string_view key) {
    std::optional<Document> doc = Load(file);
    if (!doc) return true;
    // Every copy goes, so that no later duplicate shows through once the first is deleted.
    std::vector<size_t> keys = FindKeys(*doc, FindSections(*doc, section), key);
    if (keys.empty()) return true;
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) doc->lines.erase(doc->lines.begin() + static_cast<ptrdiff_t>(*it));
    return Save(file, *doc);
}

bool DeleteProfileSection(const std::string& file, std::string_view section) {
    std::optional<Document> doc = Load(file);
    if (!doc) return true;
    std::vector<SectionLines> sections = FindSections(*doc, section);
    if (sections.empty()) return true;
    for (auto it = sections.rbegin(); it != sections.rend(); ++it)
        doc->lines.erase(doc->lines.begin() + static_cast<ptrdiff_t>(it->header),
                         doc->lines.begin() + static_cast<ptrdiff_t>(it->end));
    return Save(file, *doc);
}

}  // namespace hovk
