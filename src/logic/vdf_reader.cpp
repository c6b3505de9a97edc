/*
 * Reads the key-value text in one forward pass by recursive descent and picks the library paths
 * out of the resulting tree. Each parsing step starts at a shared read position and moves it on; a
 * step that fails ends the whole parse, so a caller gets a complete tree or nothing. Limits on
 * size, depth, entries and text length bound the work that a damaged file can cause. Paths are
 * filtered only after the parse, where an unsuitable one is dropped without losing the others.
 */
#include "vdf_reader.h"

#include <QStringDecoder>

namespace {

class Parser {
public:
    explicit Parser(QByteArrayView text) : text_(text) {}

    // Takes exactly one entry and then only white space or comments up to the end; a second
    // top-level entry makes the text malformed.
    std::optional<VdfEntry> document()
    {
        VdfEntry root;
        if (!entry(root, 0))
            return std::nullopt;
        skipSpace();
        if (failed_ || pos_ != text_.size())
            return std::nullopt;
        return root;
    }

private:
    // One key followed by its text or its block.
    bool entry(VdfEntry &out, int depth)
    {
        // Counts over the whole document, nested entries included, not per block.
        if (++entries_ > Vdf::kMaxEntries)
            return false;
        // A lone "/" needs no check of failed_ here: the position stays on it, and quoted()
        // refuses it as it is no quote.
        skipSpace();
        auto key = quoted();
        if (!key)
            return false;
        out.key = *key;
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == '{') {
            // The root has depth 0, so with a limit of 16 the blocks at depths 0 to 15 open and
            // one at depth 16 fails. This also bounds the recursion.
            if (depth >= Vdf::kMaxDepth)
                return false;
            ++pos_;
            out.isBlock = true;
            for (;;) {
                skipSpace();
                if (failed_ || pos_ >= text_.size())
                    return false; // the block never closes
                if (text_[pos_] == '}') {
                    ++pos_;
                    return true;
                }
                VdfEntry child;
                if (!entry(child, depth + 1))
                    return false;
                out.children.push_back(std::move(child));
            }
        }
        auto value = quoted();
        if (!value)
            return false;
        out.value = *value;
        return true;
    }

    // A text in double quotes with the escapes \\ \" \n \t.
    std::optional<QString> quoted()
    {
        if (pos_ >= text_.size() || text_[pos_] != '"')
            return std::nullopt;
        ++pos_;
        QByteArray bytes;
        while (pos_ < text_.size()) {
            char c = text_[pos_++];
            if (c == '"') {
                // Stateless makes a sequence cut off at the end of the text an error instead of
                // holding it back for a next call. The decoding runs on conversion to QString, so
                // hasError() must be asked after it.
                QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                QString decoded = utf8.decode(bytes);
                if (utf8.hasError())
                    return std::nullopt;
                return decoded;
            }
            if (c == '\\') {
                if (pos_ >= text_.size())
                    return std::nullopt;
                // The escaped byte is consumed here, so the quote in a\"b does not end the text:
                // it gives a"b.
                switch (text_[pos_++]) {
                case '\\':
                    c = '\\';
                    break;
                case '"':
                    c = '"';
                    break;
                case 'n':
                    c = '\n';
                    break;
                case 't':
                    c = '\t';
                    break;
                default:
                    return std::nullopt;
                }
            }
            // Counts bytes after escapes are resolved and before decoding: the 4096th is taken,
            // the 4097th fails.
            if (bytes.size() >= Vdf::kMaxTextBytes)
                return std::nullopt;
            bytes.append(c);
        }
        return std::nullopt; // no closing quote
    }

    // White space and "//" comments up to the end of their line. A lone "/" is malformed.
    void skipSpace()
    {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++pos_;
            } else if (c == '/') {
                if (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '/') {
                    failed_ = true;
                    return;
                }
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
            } else {
                return;
            }
        }
    }

    // Only a view: the caller's bytes must outlive the parser. The tree holds its own strings.
    QByteArrayView text_;
    qsizetype pos_ = 0;
    int entries_ = 0;
    bool failed_ = false;
};

// An absolute path that climbs nowhere: no "." or ".." step, no control character.
bool isPlainAbsolutePath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    for (const QChar c : path)
        if (c.unicode() < 0x20 || c == QChar(0x7f))
            return false;
    // Whole steps are compared: "/a/../b" is refused, "/a/..b" passes.
    const auto steps = QStringView(path).split(QLatin1Char('/'));
    for (const auto step : steps)
        if (step == QLatin1String(".") || step == QLatin1String(".."))
            return false;
    return true;
}

} // namespace

// The pointer leads into `children` and holds only while this entry lives and that list is
// unchanged.
const VdfEntry *VdfEntry::child(const QString &name) const
{
    for (const auto &c : children)
        if (c.key.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

std::optional<VdfEntry> Vdf::parse(QByteArrayView text)
{
    if (text.size() > kMaxBytes)
        return std::nullopt;
    // A byte-order mark some editors leave in front.
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    return Parser(text).document();
}

QStringList Vdf::libraryPaths(QByteArrayView text)
{
    const auto root = parse(text);
    if (!root || !root->isBlock ||
        root->key.compare(QLatin1String("libraryfolders"), Qt::CaseInsensitive) != 0)
        return {};
    QStringList paths;
    for (const auto &library : root->children) {
        bool numbered = false;
        // Only whether the key is a number matters; its value is dropped, and the paths keep the
        // order of the text.
        library.key.toUInt(&numbered);
        if (!numbered)
            continue; // "contentstatsid", "TimeNextStatsReport" and the like
        QString path;
        if (!library.isBlock) {
            path = library.value;
        } else if (const VdfEntry *p = library.child(QStringLiteral("path")); p && !p->isBlock) {
            path = p->value;
        }
        // A library without a usable path leaves `path` empty, which fails the test for the
        // leading "/". Duplicates are found by exact text here; links to the same folder are left
        // to the caller.
        if (isPlainAbsolutePath(path) && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}
