// SPDX-License-Identifier: MIT
#include "tools/itembank/shared/math_text.h"

#include <cctype>
#include <map>

#include "console/cp437.h"
#include "tools/itembank/shared/html_text.h"

namespace itembank {

namespace {

// Writes formulas as one line of readable text, from a MathNode tree or from TeX source. MathML
// goes through mathText, which recurses by element name; TeX goes through TexReader, which reads
// the source once from left to right and produces text directly. Both share the helpers for
// fractions, roots, powers and indices, which bracket an operand unless isAtom finds it to be one
// thing. TeX can be refused as a whole, and textWithTex then keeps the source as written and
// records it.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Whether `text` is one pair of brackets around the rest.
bool enclosed(const std::string& text) {
    if (text.size() < 2) return false;
    const char open = text.front();
    // Zero stands for a text that does not begin with an opening bracket.
    const char close = open == '(' ? ')' : open == '[' ? ']' : open == '{' ? '}' : 0;
    if (close == 0 || text.back() != close) return false;
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == open) ++depth;
        // The first bracket closing before the end means separate groups: "(a)(b)" is back at
        // depth 0 at its third character, so it is not enclosed.
        if (text[i] == close && --depth == 0 && i + 1 < text.size()) return false;
    }
    return true;
}

// The characters that make a text more than one term. The space is among them, so "sin x" under a
// root is written "√(sin x)".
bool isOperator(char32_t cp) {
    switch (cp) {
        case ' ':
        case '+':
        case '-':
        case '*':
        case '/':
        case '=':
        case '<':
        case '>':
        case ',':
        case '^':
        case '_':
        case ':':
        case ';':
        case '!':
        case '|':
        case U'±':
        case U'÷':
        case U'×':
        case U'·':
        case U'≤':
        case U'≥':
        case U'≈':
        case U'≠':
        case U'≡':
        case U'−':
        case U'∙':
        case U'→':
            return true;
        default:
            return false;
    }
}

// Whether `text` reads as one thing after "√", "/" or "^": a number, a
// name, or something in brackets.
bool isAtom(const std::string& text) {
    // An empty operand is no atom, so bracketed writes "()" and the gap stays visible.
    if (text.empty()) return false;
    // Tested before the operators: "(a+b)" contains one but needs no second pair of brackets.
    if (enclosed(text)) return true;
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        // Works by code point, since operators such as "≤" take several bytes.
        const char32_t cp = proctor::decodeUtf8One(std::string_view(text).substr(i), &length);
        if (isOperator(cp)) return false;
        i += length;
    }
    return true;
}

std::string bracketed(const std::string& text) {
    return isAtom(text) ? text : "(" + text + ")";
}

// "x+1" over "2" gives "(x+1)/2", and "1" over "-2" gives "1/(-2)": the exception for a minus
// holds for the numerator alone.
std::string fraction(const std::string& numerator, const std::string& denominator) {
    // A leading minus needs no brackets above the line: "-1/2".
    const bool negated = numerator.size() > 1 && numerator[0] == '-' && isAtom(numerator.substr(1));
    return (negated ? numerator : bracketed(numerator)) + "/" + bracketed(denominator);
}

std::string root(const std::string& radicand) {
    return "√" + bracketed(radicand);
}

// An index of 2 or none is a square root; others become a power, so the cube root of 8 is
// "8^(1/3)".
std::string nthRoot(const std::string& radicand, const std::string& index) {
    if (index == "2" || index.empty()) return root(radicand);
    return bracketed(radicand) + "^(1/" + index + ")";
}

// A fraction among other terms is bracketed where a letter or a number
// follows it ("(1/2)x"), and set apart from a whole number before it
// ("2 1/3").
void appendTerm(std::string& out, const std::string& term, bool isFraction, bool followedByTerm) {
    // Without the space, "2" and "1/3" would run together as "21/3".
    if (isFraction && !out.empty() && std::isdigit(static_cast<unsigned char>(out.back()))) {
        out += ' ';
    }
    // Unbracketed, "1/2" before "x" would read as one over 2x.
    out += isFraction && followedByTerm ? "(" + term + ")" : term;
}

// Looks at the first byte without decoding it. Any character outside ASCII counts as a term, so a
// fraction before "×" is bracketed as well.
bool startsTerm(const std::string& text) {
    if (text.empty()) return false;
    const auto c = static_cast<unsigned char>(text[0]);
    return std::isalnum(c) || c == '(' || c >= 0x80;
}

// ---- MathML

std::vector<const MathNode*> elements(const MathNode& node) {
    // The pointers lead into `node`, which must outlive the list and stay unchanged.
    std::vector<const MathNode*> out;
    for (const MathNode& c : node.children) {
        // Skips loose text such as indentation between tags, so that positions in the list count
        // operands.
        if (!c.name.empty()) out.push_back(&c);
    }
    return out;
}

std::string plainText(const MathNode& node) {
    if (node.name.empty()) return node.text;
    std::string out;
    for (const MathNode& c : node.children) out += plainText(c);
    return out;
}

// Declared ahead because rowText and argument call it and it calls them.
std::string mathText(const MathNode& node);

// Reads all the text below a token element. Other characters are copied by their bytes, so "2", an
// invisible times and "x" come out as "2x".
std::string tokenText(const MathNode& node) {
    const std::string text = collapseSpaces(plainText(node));
    std::string out;
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        const char32_t cp = proctor::decodeUtf8One(std::string_view(text).substr(i), &length);
        if (cp == 0x22C5) {
            out += "·";                           // the dot operator: the code page's middle dot
        } else if (cp < 0x2061 || cp > 0x2063) {  // invisible function application, times, comma
            out.append(text, i, length);
        }
        i += length;
    }
    return out;
}

std::string rowText(const std::vector<const MathNode*>& parts) {
    std::string out;
    std::vector<std::string> texts;
    // All parts are converted first, because the brackets of a fraction depend on the text that
    // follows it.
    for (const MathNode* part : parts) texts.push_back(mathText(*part));
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool followed = i + 1 < parts.size() && startsTerm(texts[i + 1]);
        // "2", the fraction 1/3 and "x" give "2 (1/3)x". Just a direct mfrac child is treated so;
        // one wrapped in another element is added as it is.
        appendTerm(out, texts[i], parts[i]->name == "mfrac", followed);
    }
    return out;
}

// A missing operand reads as empty text instead of indexing past the end.
std::string argument(const std::vector<const MathNode*>& parts, size_t i) {
    return i < parts.size() ? mathText(*parts[i]) : "";
}

std::string mathText(const MathNode& node) {
    const std::string& name = node.name;
    // Reached when the tree's root is itself text, since elements() passes on named nodes alone.
    if (name.empty()) return collapseSpaces(node.text);
    const std::vector<const MathNode*> parts = elements(node);
    if (name == "mi" || name == "mn" || name == "mo" || name == "mtext") return tokenText(node);
    if (name == "ms") return "\"" + tokenText(node) + "\"";
    // Annotations repeat the formula in another notation, and mphantom takes up room without being
    // shown.
    if (name == "annotation" || name == "annotation-xml" || name == "mphantom") return "";
    // The first child is the formula itself, the others its annotations.
    if (name == "semantics") return parts.empty() ? "" : mathText(*parts.front());
    if (name == "mfrac") return fraction(argument(parts, 0), argument(parts, 1));
    if (name == "msqrt") return root(rowText(parts));
    if (name == "mroot") return nthRoot(argument(parts, 0), argument(parts, 1));
    // What stands over a base is written like a power, and below, what stands under it like an
    // index.
    if (name == "msup" || name == "mover") {
        return bracketed(argument(parts, 0)) + superscript(argument(parts, 1));
    }
    if (name == "msub" || name == "munder") {
        return bracketed(argument(parts, 0)) + subscript(argument(parts, 1));
    }
    // A sum from i=1 to n gives "Σ_(i=1)ⁿ".
    if (name == "msubsup" || name == "munderover") {
        return bracketed(argument(parts, 0)) + subscript(argument(parts, 1)) +
               superscript(argument(parts, 2));
    }
    if (name == "mfenced") {
        // No `separators` attribute means a comma; an empty one means nothing between the parts.
        const std::string separators = node.hasSeparators ? collapseSpaces(node.separators) : ",";
        // Likewise an empty `open` writes no bracket, while a missing one writes "(".
        std::string out = node.hasOpen ? node.open : "(";
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i > 0 && !separators.empty()) {
                // The last separator repeats when the parts outnumber them: ";," with a, b, c and
                // d gives "a;b,c,d".
                out += separators[std::min(i - 1, separators.size() - 1)];
            }
            out += mathText(*parts[i]);
        }
        return out + (node.hasClose ? node.close : ")");
    }
    // Cells are parted by a space and rows by a semicolon: the 2 by 2 identity matrix reads "1 0;
    // 0 1".
    if (name == "mtable") {
        std::string out;
        for (const MathNode* row : parts) {
            std::string cells;
            for (const MathNode* cell : elements(*row)) {
                cells += (cells.empty() ? "" : " ") + mathText(*cell);
            }
            out += (out.empty() ? "" : "; ") + cells;
        }
        return out;
    }
    // Several spaces in a row do no harm, since mathmlToText collapses them at the end.
    if (name == "mspace") return " " + rowText(parts);
    // mrow, math, mstyle, mpadded, menclose and anything unknown: the
    // parts in a row, so that no text is lost.
    return rowText(parts);
}

// ---- TeX

const std::map<std::string_view, std::string_view>& texSymbols() {
    // An empty value marks a command that affects layout alone and is dropped. That differs from a
    // name not listed here, which can make the reader refuse the formula.
    static const std::map<std::string_view, std::string_view> symbols = {
        {"alpha", "α"},       {"beta", "ß"},       {"Gamma", "Γ"},       {"delta", "δ"},
        {"epsilon", "ε"},     {"varepsilon", "ε"}, {"mu", "µ"},          {"pi", "π"},
        {"sigma", "σ"},       {"Sigma", "Σ"},      {"sum", "Σ"},         {"tau", "τ"},
        {"Phi", "Φ"},         {"phi", "φ"},        {"varphi", "φ"},      {"Theta", "Θ"},
        {"Omega", "Ω"},       {"pm", "±"},         {"le", "≤"},          {"leq", "≤"},
        {"ge", "≥"},          {"geq", "≥"},        {"div", "÷"},         {"approx", "≈"},
        {"equiv", "≡"},       {"infty", "∞"},      {"cap", "∩"},         {"cdot", "·"},
        {"times", "×"},       {"circ", "°"},       {"degree", "°"},      {"neq", "≠"},
        {"ne", "≠"},          {"lt", "<"},         {"gt", ">"},          {"neg", "¬"},
        {"lnot", "¬"},        {"to", "->"},        {"rightarrow", "->"}, {"Rightarrow", "=>"},
        {"leftarrow", "<-"},  {"ldots", "..."},    {"dots", "..."},      {"cdots", "..."},
        {"prime", "'"},       {"surd", "√"},       {"lbrace", "{"},      {"rbrace", "}"},
        {"langle", "<"},      {"rangle", ">"},     {"vert", "|"},        {"lvert", "|"},
        {"rvert", "|"},       {"mid", "|"},        {"quad", " "},        {"qquad", " "},
        {"displaystyle", ""}, {"textstyle", ""},   {"limits", ""},       {"nolimits", ""},
        {"percent", "%"},
    };
    return symbols;
}

// These names are written out as words.
bool isFunctionName(std::string_view name) {
    static const std::string_view kNames[] = {
        "sin",  "cos", "tan", "cot", "sec", "csc", "arcsin", "arccos", "arctan", "sinh", "cosh",
        "tanh", "log", "ln",  "lg",  "exp", "lim", "max",    "min",    "det",    "gcd",  "mod"};
    for (std::string_view n : kNames) {
        if (n == name) return true;
    }
    return false;
}

// Commands whose argument is kept while the font is dropped: "\mathrm{cm}" gives "cm".
bool isTextCommand(std::string_view name) {
    static const std::string_view kNames[] = {
        "text",   "mathrm", "mathbf",       "mathit", "mathsf",     "mathtt", "textbf",
        "textit", "textrm", "operatorname", "mbox",   "boldsymbol", "mathbb"};
    for (std::string_view n : kNames) {
        if (n == name) return true;
    }
    return false;
}

// A recursive reader: sequence takes pieces up to a stop character, and a piece may be a group or
// a command that calls back into sequence. All of them share the cursor `at_`, which moves forward
// only, so a reader serves for one formula. Once `ok_` is false it stays false, and the text
// gathered so far is worthless.
class TexReader {
  public:
    // Holds a view, so the source text must outlive the reader.
    explicit TexReader(std::string_view tex) : tex_(tex) {}

    // On failure `out` is left as it was.
    bool read(std::string& out) {
        std::string text = sequence('\0');
        // sequence also stops at a NUL byte inside the text; the cursor is then short of the end
        // and the formula is refused.
        if (!ok_ || at_ < tex_.size()) return false;
        out = collapseSpaces(text);
        while (!out.empty() && out.front() == ' ') out.erase(0, 1);
        return true;
    }

  private:
    std::string_view tex_;
    // Byte offset of the next unread character.
    size_t at_ = 0;
    bool ok_ = true;
    // How many Nesting guards are alive.
    int depth_ = 0;

    // Asked before the piece is read, because its finished text no longer tells a fraction from
    // other text.
    bool startsFraction() const {
        for (std::string_view name : {"\\frac", "\\dfrac", "\\tfrac", "\\cfrac"}) {
            if (tex_.substr(at_, name.size()) == name) return true;
        }
        return false;
    }

    bool more() const { return at_ < tex_.size(); }
    void skipSpaces() {
        while (more() && isSpace(tex_[at_])) ++at_;
    }
    // Looks ahead without moving the cursor; a NUL stands for the end.
    char peekAfterSpaces() const {
        size_t i = at_;
        while (i < tex_.size() && isSpace(tex_[i])) ++i;
        return i < tex_.size() ? tex_[i] : '\0';
    }

    // Whether a letter, a number, a bracket or a symbol comes next: not
    // an operator, a closing delimiter or the end.
    bool termFollows() const {
        size_t at = at_;
        while (at < tex_.size() && isSpace(tex_[at])) ++at;
        if (at >= tex_.size()) return false;
        const char next = tex_[at];
        if (next != '\\') return std::isalnum(static_cast<unsigned char>(next)) || next == '(';
        size_t end = at + 1;
        while (end < tex_.size() && std::isalpha(static_cast<unsigned char>(tex_[end]))) ++end;
        const std::string_view name = tex_.substr(at + 1, end - at - 1);
        // An escaped character or a closing delimiter does not continue the term.
        if (name.empty() || name == "right" || name == "bigr" || name == "Bigr") return false;
        const auto symbol = texSymbols().find(name);
        // A command outside the symbol table, such as "\sqrt", counts as a term. A listed one
        // counts if its text is an atom: "\pi" does, so "\frac{1}{2}\pi" gives "(1/2)π", while
        // "\times" does not.
        return symbol == texSymbols().end() || isAtom(std::string(symbol->second));
    }

    // Leaves the stop character unread, for the caller to step over.
    std::string sequence(char stop) {
        std::string out;
        while (ok_ && more() && tex_[at_] != stop) {
            const bool isFraction = startsFraction();
            std::string piece = pieceText();
            if (!ok_) break;
            if (isFraction) {
                // termFollows has to run after pieceText, when the cursor stands just behind the
                // fraction.
                appendTerm(out, piece, true, termFollows());
            } else {
                out += piece;
            }
        }
        return out;
    }

    // Groups and commands inside each other, as far as real formulas go:
    // the reader recurses, and a text may hold a million "{".
    static constexpr int kMostDepth = 64;

    // Counts a level for as long as it is in scope, so every early return gives it back. A
    // constructor cannot make its caller return, so group and command test `ok_` right after
    // creating one.
    struct Nesting {
        TexReader& reader;
        explicit Nesting(TexReader& r) : reader(r) {
            if (++reader.depth_ > kMostDepth) reader.ok_ = false;
        }
        ~Nesting() { --reader.depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
    };

    std::string group() {
        const Nesting nesting(*this);
        if (!ok_) return "";
        ++at_;  // {
        std::string inside = sequence('}');
        // The text ran out before the closing brace.
        if (!more()) {
            ok_ = false;
            return "";
        }
        ++at_;  // }
        return collapseSpaces(inside);
    }

    // What a command, "^" or "_" takes: a group, a command, or a character.
    std::string argument() {
        skipSpaces();
        if (!more()) {
            ok_ = false;
            return "";
        }
        if (tex_[at_] == '{') return group();
        if (tex_[at_] == '\\') return command();
        size_t length = 1;
        // Takes a whole UTF-8 character, not its first byte. Without braces each argument is one
        // character: "\frac12" gives "1/2".
        proctor::decodeUtf8One(tex_.substr(at_), &length);
        std::string one(tex_.substr(at_, length));
        at_ += length;
        return one;
    }

    // Needs at least one unread character, which the loop in sequence ensures.
    std::string pieceText() {
        const char c = tex_[at_];
        if (c == '{') return group();
        if (c == '\\') return command();
        if (c == '^') {
            ++at_;
            return superscript(argument());
        }
        if (c == '_') {
            ++at_;
            return subscript(argument());
        }
        // A "}" that belongs to a group is consumed there, so one met here has no opening brace.
        if (c == '}' || c == '#') {
            ok_ = false;
            return "";
        }
        ++at_;
        if (c == '&' || c == '~') return " ";
        if (isSpace(c)) return " ";
        // A character of several bytes passes through one byte at a time, and sequence joins them
        // again in order.
        return std::string(1, c);
    }

    std::string delimiter() {
        skipSpaces();
        if (!more()) {
            ok_ = false;
            return "";
        }
        // In TeX a dot here means no visible delimiter, as in "\left. x \right|".
        if (tex_[at_] == '.') {
            ++at_;
            return "";
        }
        // Covers delimiters written as commands: "\left\{" gives "{".
        if (tex_[at_] == '\\') return command();
        return std::string(1, tex_[at_++]);
    }

    std::string command() {
        const Nesting nesting(*this);
        if (!ok_) return "";
        ++at_;  // backslash
        if (!more()) {
            ok_ = false;
            return "";
        }
        size_t end = at_;
        while (end < tex_.size() && std::isalpha(static_cast<unsigned char>(tex_[end]))) ++end;
        // A command name is a run of letters, or else a single other character.
        if (end == at_) {  // one character: \% \{ \, ...
            const char c = tex_[at_++];
            switch (c) {
                case ',':
                case ':':
                case ';':
                case ' ':
                case '\\':
                    return " ";
                case '!':
                    return "";
                case '%':
                case '$':
                case '{':
                case '}':
                case '_':
                case '&':
                case '#':
                case '|':
                    return std::string(1, c);
                default:
                    ok_ = false;
                    return "";
            }
        }
        const std::string_view name = tex_.substr(at_, end - at_);
        at_ = end;
        if (name == "frac" || name == "dfrac" || name == "tfrac" || name == "cfrac") {
            // Two statements, because each call moves the cursor: inside one call expression C++
            // would not fix which is read first.
            const std::string numerator = argument();
            const std::string denominator = argument();
            return fraction(numerator, denominator);
        }
        if (name == "sqrt") {
            skipSpaces();
            std::string index;
            if (more() && tex_[at_] == '[') {
                // The first "]" ends the index, so an index cannot contain one itself.
                const size_t close = tex_.find(']', at_);
                if (close == std::string_view::npos) {
                    ok_ = false;
                    return "";
                }
                // A reader of its own makes sure the index is read to its end. "\sqrt[3]{8}"
                // passes "3" here and gives "8^(1/3)".
                TexReader inner(tex_.substr(at_ + 1, close - at_ - 1));
                if (!inner.read(index)) {
                    ok_ = false;
                    return "";
                }
                at_ = close + 1;
            }
            return nthRoot(argument(), index);
        }
        // The size is dropped and the delimiter kept: "\left(" gives "(".
        if (name == "left" || name == "right" || name == "big" || name == "Big" || name == "bigl" ||
            name == "bigr" || name == "Bigl" || name == "Bigr") {
            return delimiter();
        }
        if (isTextCommand(name)) return argument();
        if (isFunctionName(name)) {
            const char next = peekAfterSpaces();
            // Keeps the name off what follows: "\sin\alpha" gives "sin α", while "\sin(x)" stays
            // "sin(x)".
            const bool spaced = std::isalnum(static_cast<unsigned char>(next)) || next == '\\';
            return std::string(name) + (spaced ? " " : "");
        }
        const auto& symbols = texSymbols();
        if (const auto at = symbols.find(name); at != symbols.end()) return std::string(at->second);
        ok_ = false;  // a command with no written form
        return "";
    }
};

}  // namespace

std::string superscript(const std::string& exponent) {
    if (exponent.empty()) return "";
    if (exponent == "2") return "²";
    if (exponent == "n") return "ⁿ";
    // Degree and prime marks need no caret: "90^\circ" gives "90°".
    if (exponent == "°" || exponent == "'" || exponent == "''") return exponent;
    // "n+1" gives "^(n+1)" and "10" gives "^10".
    return "^" + bracketed(exponent);
}

// "ij" gives "_ij", "i+1" gives "_(i+1)".
std::string subscript(const std::string& index) {
    if (index.empty()) return "";
    return "_" + bracketed(index);
}

std::string mathmlToText(const MathNode& math) {
    return collapseSpaces(mathText(math));
}

bool texToText(std::string_view tex, std::string& out) {
    return TexReader(tex).read(out);
}

// Turns "so \(x^2\) is" into "so x² is". Adds to `kept` without clearing it, so a caller can
// gather the formulas of many lines in one list.
std::string textWithTex(const std::string& line, std::vector<std::string>& kept) {
    struct Delimiters {
        std::string_view open, close;
    };
    static const Delimiters kDelimiters[] = {{"\\(", "\\)"}, {"\\[", "\\]"}, {"$$", "$$"}};
    std::string out;
    size_t at = 0;
    while (at < line.size()) {
        size_t start = std::string::npos;
        const Delimiters* found = nullptr;
        for (const Delimiters& d : kDelimiters) {
            const size_t s = line.find(d.open, at);
            // npos is the largest value, so a delimiter that does not occur can't win; otherwise
            // the earliest one does.
            if (s < start) {
                start = s;
                found = &d;
            }
        }
        if (found == nullptr) break;
        const size_t inner = start + found->open.size();
        const size_t end = line.find(found->close, inner);
        // A formula left open ends the search, and the rest of the line is copied unchanged.
        if (end == std::string::npos) break;
        out += line.substr(at, start - at);
        const std::string_view tex = std::string_view(line).substr(inner, end - inner);
        std::string text;
        if (texToText(tex, text)) {
            out += text;
        } else {
            // Kept with its delimiters, so it appears just as the source had it.
            const std::string whole = line.substr(start, end + found->close.size() - start);
            kept.push_back(whole);
            out += whole;
        }
        // Goes on behind the closing mark; otherwise a closing "$$" would be taken for the next
        // opening one.
        at = end + found->close.size();
    }
    return out + line.substr(std::min(at, line.size()));
}

}  // namespace itembank
