/*
 * Turns the key-bindings text into entries and back. read loads at most kMaxFileBytes, cut back to
 * the last whole line, and hands the text to parse, which splits it at '\n' and gives each line to
 * parseLine. parseLine reads the fields with FieldReader, a cursor that parses through
 * std::from_chars, so the result does not depend on the global locale. formatLine writes in the
 * classic locale for the same reason, so its lines read back through parseLine.
 */
#include "input/BindingsFile.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <locale>
#include <sstream>
#include <system_error>

namespace {

// The six characters isspace accepts in the "C" locale, tested directly so that no locale setting
// can change which ones count.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

// Missing means no digits where a number should start; OutOfRange means digits that do not fit the
// type, or a float that is not finite.
enum class Number { Ok, Missing, OutOfRange };

// A cursor over one line that reads numbers the way a text stream does:
// leading white space skipped, an optional sign, then as many characters as
// form the number.
class FieldReader {
public:
    explicit FieldReader(std::string_view text) : text_(text) {}

    // from_chars accepts a leading '-' but not a '+', hence skipPlus first. Example: in " +42,7"
    // the blank and the '+' are skipped, 42 is read and the cursor stops at the comma. On Missing
    // the cursor does not move.
    Number readInt(int& out)
    {
        skipBlanks();
        skipPlus();
        const char* const first = text_.data() + pos_;
        const char* const last = text_.data() + text_.size();
        const auto [end, ec] = std::from_chars(first, last, out);
        if (ec == std::errc::invalid_argument)
            return Number::Missing;
        pos_ += static_cast<size_t>(end - first);
        return ec == std::errc::result_out_of_range ? Number::OutOfRange : Number::Ok;
    }

    // from_chars also parses "inf" and "nan" without an error; the isfinite test reports them as
    // OutOfRange, so a stored scale is always finite.
    Number readFloat(float& out)
    {
        skipBlanks();
        skipPlus();
        const char* const first = text_.data() + pos_;
        const char* const last = text_.data() + text_.size();
        const auto [end, ec] = std::from_chars(first, last, out, std::chars_format::general);
        if (ec == std::errc::invalid_argument)
            return Number::Missing;
        pos_ += static_cast<size_t>(end - first);
        if (ec == std::errc::result_out_of_range || !std::isfinite(out))
            return Number::OutOfRange;
        return Number::Ok;
    }

    // The separator: exactly one character, whatever it is.
    bool skipSeparator()
    {
        if (pos_ >= text_.size())
            return false;
        ++pos_;
        return true;
    }

private:
    void skipBlanks()
    {
        while (pos_ < text_.size() && isBlank(text_[pos_]))
            ++pos_;
    }

    void skipPlus()
    {
        // One '+' is dropped only when a character that is not another sign follows it, so "+-1"
        // stays invalid instead of reading as -1, and a '+' at the very end is left to read as
        // Missing.
        if (pos_ + 1 < text_.size() && text_[pos_] == '+' && text_[pos_ + 1] != '-' && text_[pos_ + 1] != '+')
            ++pos_;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

void setReason(std::string* why, const char* reason)
{
    if (why != nullptr)
        *why = reason;
}

} // namespace

std::optional<BindingsFile::Entry> BindingsFile::parseLine(std::string_view line, std::string* why)
{
    // Cleared first because parse uses an empty reason to tell a blank line, which is dropped
    // silently, from a rejected one.
    setReason(why, "");
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    bool blank = true;
    for (const char c : line)
        blank = blank && isBlank(c);
    if (blank)
        return std::nullopt;
    // Checked after the blank test, so a long run of spaces is still skipped without a note.
    if (line.size() > kMaxLineLength) {
        setReason(why, "line too long");
        return std::nullopt;
    }

    // The first field is the text up to the first comma; only its leading
    // integer counts.
    const size_t comma = line.find(',');
    Entry entry;
    FieldReader first(line.substr(0, comma));
    switch (first.readInt(entry.action)) {
    case Number::Missing:
        setReason(why, "no action id");
        return std::nullopt;
    case Number::OutOfRange:
        setReason(why, "action id out of range");
        return std::nullopt;
    case Number::Ok:
        break;
    }
    if (comma == std::string_view::npos) {
        setReason(why, "missing fields");
        return std::nullopt;
    }

    // After each integer exactly one character is taken as the separator. "0, -1" reads because
    // readInt skips the blank after the comma, but "0 ,-1" does not. Example: "2022,0,-1,44,1"
    // gives action 2022, type 0, device -1, code 44 and scale 1.
    FieldReader rest(line.substr(comma + 1));
    int* const integers[] = {&entry.binding.type, &entry.binding.device, &entry.binding.code};
    for (int* field : integers) {
        const Number number = rest.readInt(*field);
        if (number == Number::OutOfRange) {
            setReason(why, "value out of range");
            return std::nullopt;
        }
        if (number == Number::Missing || !rest.skipSeparator()) {
            setReason(why, "missing or invalid field");
            return std::nullopt;
        }
    }
    // Text after the scale is not checked, so "...,1 x" is taken with scale 1.
    switch (rest.readFloat(entry.binding.scale)) {
    case Number::Missing:
        setReason(why, "missing or invalid field");
        return std::nullopt;
    case Number::OutOfRange:
        setReason(why, "value out of range");
        return std::nullopt;
    case Number::Ok:
        break;
    }
    return entry;
}

BindingsFile::Contents BindingsFile::parse(std::string_view text)
{
    Contents contents;
    size_t lineNumber = 0;
    // A final '\n' leaves the text empty and ends the loop without an extra line; a last line with
    // no '\n' is still read.
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        std::string why;
        if (auto entry = parseLine(line, &why))
            contents.entries.push_back(*entry);
        else if (!why.empty())
            contents.skipped.push_back("line " + std::to_string(lineNumber) + ": " + why);
    }
    return contents;
}

bool BindingsFile::read(const std::string& path, Contents& contents)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        return false;

    // One byte beyond the limit is requested, so a longer file shows up as text.size() >
    // kMaxFileBytes.
    std::string text(kMaxFileBytes + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(file.gcount() > 0 ? static_cast<size_t>(file.gcount()) : 0);

    bool truncated = false;
    if (text.size() > kMaxFileBytes) {
        truncated = true;
        // The kept text ends at the last '\n' within the limit, which drops the line cut there;
        // with no '\n' in it, nothing is parsed and only the note remains.
        const size_t lastEnd = text.rfind('\n', kMaxFileBytes - 1);
        text.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    }
    contents = parse(text);
    if (truncated)
        contents.skipped.push_back("file longer than " + std::to_string(kMaxFileBytes) + " bytes, the rest ignored");
    return true;
}

std::string BindingsFile::formatLine(int action, const InputBinding& binding)
{
    std::ostringstream line;
    // The classic locale keeps '.' as the decimal point and adds no digit grouping. The default
    // precision of 6 writes a scale of 0.1234567 as 0.123457.
    line.imbue(std::locale::classic());
    line << action << ',' << binding.type << ',' << binding.device << ',' << binding.code << ','
         << binding.scale;
    return line.str();
}
