#include "naming/portable_names.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>

#include <algorithm>
#include <cstddef>

#include "naming/portable_length.h"
#include "naming/refused_characters.h"
#include "naming/reserved_names.h"

namespace kestrava {
namespace {

using portable::Content;
using portable::ContentOf;
using portable::IsValidUtf8;
using portable::kLongestName;

constexpr std::string_view kTrailing = ". ";

const icu::Normalizer2* Nfc() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    return U_SUCCESS(status) ? nfc : nullptr;
}

icu::StringPiece PieceOf(std::string_view text) {
    return {text.data(), static_cast<std::int32_t>(text.size())};
}

// `text`, valid UTF-8, in the normalization form `form`.
std::string Normalized(const icu::Normalizer2& form, std::string_view text) {
    std::string normalized;
    icu::StringByteSink<std::string> sink(&normalized, static_cast<std::int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    form.normalizeUTF8(0, PieceOf(text), sink, nullptr, status);
    return U_SUCCESS(status) ? normalized : std::string(text);
}

// Step 2, for valid UTF-8; ICU's quick check first, so that a composed name costs only that.
void Compose(std::string& name, PortableChanges& changes) {
    const icu::Normalizer2* nfc = Nfc();
    UErrorCode status = U_ZERO_ERROR;
    if (nfc == nullptr || nfc->isNormalizedUTF8(PieceOf(name), status) || U_FAILURE(status)) {
        return;
    }
    std::string composed = Normalized(*nfc, name);
    if (composed != name) {
        name.swap(composed);
        changes.Add(PortableChange::Composed);
    }
}

// The length of `text` without its trailing dots and spaces.
std::size_t TrimmedLength(std::string_view text) {
    const std::size_t last = text.find_last_not_of(kTrailing);
    return last == std::string_view::npos ? 0 : last + 1;
}

// Step 3: the dots and spaces at the end of the name go. A name of nothing else keeps its last
// dot, as a full-width one; one without a dot becomes "_".
void TrimTrailingDotsAndSpaces(std::string& name, PortableChanges& changes) {
    const std::size_t trimmed = TrimmedLength(name);
    if (trimmed == name.size() && !name.empty()) {
        return;
    }
    if (trimmed > 0) {
        name.resize(trimmed);
        changes.Add(PortableChange::TrailingDotsOrSpaces);
        return;
    }
    if (const std::size_t lastDot = name.rfind('.'); lastDot != std::string::npos) {
        name.resize(lastDot == 0 ? 1 : lastDot);  // a hidden name keeps its dot in front
        name += kFullWidthDot;
        changes.Add(PortableChange::LookAlikes);
        return;
    }
    if (!name.empty()) {
        changes.Add(PortableChange::TrailingDotsOrSpaces);
    }
    name.clear();
    name += '_';
    changes.Add(PortableChange::Prefixed);
}

// Steps 3 and 4.
void Finish(std::string& name, PortableChanges& changes) {
    TrimTrailingDotsAndSpaces(name, changes);
    if (const std::size_t reserved = portable::ReservedNameLength(name); reserved != 0) {
        name.insert(reserved, 1, '_');
        changes.Add(PortableChange::ReservedName);
    }
}

// Whether what step 1 made of `name` is nothing once its trailing dots and spaces go, or starts
// with a dot that `name` did not start with.
bool LeavesNothing(std::string_view replaced, std::string_view name) {
    const std::string_view kept = replaced.substr(0, TrimmedLength(replaced));
    return kept.empty() || (kept.front() == '.' && name.front() != '.');
}

// Step 1 on a name that holds a refused character: replaced readably, or written in
// look-alikes where that would leave nothing, or where `lookAlikes` asks for them.
void ReplaceRefused(std::string_view name, bool directory, bool lookAlikes, std::string& out,
                    PortableChanges& changes) {
    out.clear();
    if (!lookAlikes) {
        portable::AppendReplaced(name, directory, out, changes);
        if (!LeavesNothing(out, name)) {
            return;
        }
        out.clear();
        changes = {};
    }
    portable::AppendLookAlikes(name, out);
    changes.Add(PortableChange::LookAlikes);
}

// A plain ASCII name that the rule leaves as it is.
bool IsPortablePlainName(std::string_view name) {
    return !name.empty() && name.size() <= kLongestName && TrimmedLength(name) == name.size() &&
           portable::ReservedNameLength(name) == 0;
}

void FoldAsciiLetters(std::string& text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
}

// Steps 2 to 6 on what step 1 left of a name of `ownLength` bytes.
void ComposeFinishAndFit(std::string& name, bool directory, std::size_t ownLength,
                         PortableName& result) {
    result.validUtf8 = IsValidUtf8(name);
    if (result.validUtf8) {
        Compose(name, result.changes);
    }
    Finish(name, result.changes);
    const std::size_t byteLimit =
        result.validUtf8 ? std::max(kLongestName, ownLength) : kLongestName;
    if (portable::Shorten(name, directory, result.validUtf8, byteLimit)) {
        result.changes.Add(PortableChange::Shortened);
        Finish(name, result.changes);
    }
}

void MakePortableWith(std::string_view name, bool directory, bool lookAlikes,
                      PortableName& result) {
    result.changes = {};
    result.validUtf8 = true;
    std::string& out = result.name;
    const Content content = ContentOf(name);
    if (content == Content::PlainAscii && IsPortablePlainName(name)) {
        out.assign(name);
        return;
    }
    if (content == Content::Refused) {
        ReplaceRefused(name, directory, lookAlikes, out, result.changes);
    } else {
        out.assign(name);
    }
    // What step 1 left decides: removing a control character may join a split character.
    ComposeFinishAndFit(out, directory, name.size(), result);
    // Cutting a name that is not UTF-8 may leave one that is, to be composed as well.
    if (!result.validUtf8 && IsValidUtf8(out)) {
        ComposeFinishAndFit(out, directory, name.size(), result);
    }
}

}  // namespace

void MakePortable(std::string_view name, bool directory, PortableName& result) {
    MakePortableWith(name, directory, false, result);
}

void MakePortableWithLookAlikes(std::string_view name, bool directory, PortableName& result) {
    MakePortableWith(name, directory, true, result);
}

PortableName MakePortable(std::string_view name, bool directory) {
    PortableName result;
    MakePortable(name, directory, result);
    return result;
}

std::string PortableClashKey(std::string_view name) {
    std::string key(name.substr(0, TrimmedLength(name)));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (ContentOf(key) == Content::PlainAscii || !IsValidUtf8(key) || U_FAILURE(status)) {
        FoldAsciiLetters(key);
        return key;
    }
    // Canonical caseless matching: decomposed, folded, decomposed again.
    const std::string decomposed = Normalized(*nfd, key);
    std::string folded;
    icu::StringByteSink<std::string> sink(&folded, static_cast<std::int32_t>(decomposed.size()));
    icu::CaseMap::utf8Fold(U_FOLD_CASE_DEFAULT, PieceOf(decomposed), sink, nullptr, status);
    if (U_FAILURE(status)) {
        FoldAsciiLetters(key);
        return key;
    }
    return Normalized(*nfd, folded);
}

}  // namespace kestrava
