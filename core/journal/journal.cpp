#include "journal/journal.h"

#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "journal/hex_bytes.h"
#include "journal/journal_entries.h"
#include "journal/journal_line.h"
#include "journal/journal_tags.h"
#include "journal/journal_versions.h"

namespace kestrava {

std::string Journal::PathOf(std::size_t folder) const {
    std::vector<std::string_view> names;
    for (; folder != 0; folder = folders[folder].parent) {
        names.push_back(folders[folder].name);
    }
    std::string path;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!path.empty()) {
            path += '/';
        }
        path += *name;
    }
    return path;
}

JournalReadResult ReadJournal(const std::string& path, Journal& journal) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {JournalProblem::SystemError, errno, 0};
    }
    std::ostringstream buffer;
    buffer << file.rdbuf();
    if (file.bad()) {
        return {JournalProblem::SystemError, errno, 0};
    }
    const std::string text = std::move(buffer).str();

    std::string_view rest = text;
    std::size_t lineNumber = 0;
    // Yields the next complete line; false at the end or at a last line without its end.
    const auto nextLine = [&](std::string_view& line) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            return false;
        }
        ++lineNumber;
        line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        return true;
    };

    std::string_view line;
    if (!nextLine(line)) {
        return {JournalProblem::NotAJournal, 0, 0};
    }
    const JournalVersion* version = JournalVersionOf(line);
    if (version == nullptr) {
        return {JournalProblem::NotAJournal, 0, 0};
    }
    journal.version = version->number;
    // Each line's text, once its checksum agrees where the version has them.
    const auto checkedLine = [&](std::string_view& text) {
        if (!nextLine(text)) {
            return false;
        }
        if (version->checkedLines) {
            const std::optional<std::string_view> checked = CheckedLineText(lineNumber, text);
            text = checked.value_or(std::string_view());
            return checked.has_value();
        }
        return true;
    };

    if (rest.find('\n') == std::string_view::npos) {
        return {JournalProblem::NoDirectory, 0, 0};
    }
    if (!checkedLine(line)) {
        return {JournalProblem::DamagedLine, 0, lineNumber};
    }
    std::optional<std::string> directory;
    if (!line.starts_with(journal_tags::kDirectory) ||
        !(directory = FromHex(line.substr(journal_tags::kDirectory.size()))) ||
        directory->empty()) {
        return {JournalProblem::NoDirectory, 0, 0};
    }
    journal.directory = std::move(*directory);

    JournalEntryGatherer entries(*version, journal);
    while (!rest.empty()) {
        std::string_view record;
        if (rest.find('\n') == std::string_view::npos) {
            break;  // the last line, cut short
        }
        RecordLine said;
        if (!checkedLine(record) || !ReadRecordLine(*version, record, said) ||
            !entries.Add(std::move(said))) {
            // Lines are written whole before any of their renames: a damaged line that is not
            // the last was not written by a run, and nothing of such a journal is trusted.
            return {JournalProblem::DamagedLine, 0, lineNumber};
        }
    }
    entries.Finish();
    journal.endsInPartialLine = !rest.empty();
    journal.lines = lineNumber;
    return {};
}

}  // namespace kestrava
