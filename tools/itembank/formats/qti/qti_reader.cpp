// SPDX-License-Identifier: MIT
#include "tools/itembank/formats/qti/qti_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

#include "tools/itembank/exchange/input_format.h"
#include "tools/itembank/formats/qti/qti12_reader.h"
#include "tools/itembank/shared/html_text.h"
#include "tools/itembank/shared/import_bounds.h"
#include "tools/itembank/shared/xml_load.h"
#include "tools/itembank/shared/zip_package.h"

namespace itembank {

namespace {

namespace fs = std::filesystem;

// An element's name the same in 2.1 and 3.0: "qti-choice-interaction" and
// "choiceInteraction" are both "choiceinteraction".
std::string canon(const char* name) {
    std::string_view n(name);
    // The namespace prefix has to go first: in "x:qti-item-body" the "qti-" is at the front only
    // once "x:" is gone, and the result is "itembody".
    if (const size_t colon = n.find(':'); colon != std::string_view::npos)
        n.remove_prefix(colon + 1);
    if (n.rfind("qti-", 0) == 0) n.remove_prefix(4);
    std::string out;
    for (char c : n) {
        if (c != '-') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// `name` must be in the form canon gives: "responseidentifier" finds both responseIdentifier and
// response-identifier. The first match wins. Without one the attribute is empty, and pugixml reads
// it as "" or 0, so callers need no check of their own.
pugi::xml_attribute attribute(const pugi::xml_node& node, const std::string& name) {
    for (pugi::xml_attribute a : node.attributes()) {
        if (canon(a.name()) == name) return a;
    }
    return {};
}

// Looks at direct children only. A null node has no children, so calls can be nested, as in
// child(child(a, "x"), "y"), and a gap anywhere gives a null node.
pugi::xml_node child(const pugi::xml_node& node, const std::string& name) {
    for (pugi::xml_node c : node.children()) {
        if (c.type() == pugi::node_element && canon(c.name()) == name) return c;
    }
    return {};
}

std::vector<pugi::xml_node> children(const pugi::xml_node& node, const std::string& name) {
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node c : node.children()) {
        if (c.type() == pugi::node_element && canon(c.name()) == name) found.push_back(c);
    }
    return found;
}

// Appends in document order and does not look inside a match, so no node found lies within
// another. nodeText counts on that when it removes them, and itemFeedback uses it to stay out of
// the choices. The node passed in is not tested itself.
void descendants(const pugi::xml_node& node, const std::function<bool(const std::string&)>& want,
                 std::vector<pugi::xml_node>& found) {
    for (pugi::xml_node c : node.children()) {
        if (c.type() != pugi::node_element) continue;
        if (want(canon(c.name()))) {
            found.push_back(c);
        } else {
            descendants(c, want, found);
        }
    }
}

// Takes a name from canon. Modal feedback is not among these: it stands beside the body, and
// itemFeedback collects it separately.
bool isFeedback(const std::string& name) {
    return name == "feedbackinline" || name == "feedbackblock";
}

// The text of an element's content, as lines; `drop` elements left out.
std::vector<std::string> nodeText(const pugi::xml_node& node,
                                  const std::function<bool(const std::string&)>& drop,
                                  const std::string& origin, ImportLog& log) {
    // Counted before the copy and the HTML reading below, each of which
    // takes a few times the text.
    struct TextBytes : pugi::xml_tree_walker {
        size_t bytes = 0;
        size_t elements = 0;
        bool for_each(pugi::xml_node& n) override {
            // Both kinds of text count, in bytes and not in characters. Tags and attributes add
            // nothing here, which is why the elements have a bound of their own.
            if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
                bytes += std::strlen(n.value());
            if (n.type() == pugi::node_element) ++elements;
            return true;
        }
    } counted;
    pugi::xml_node walked = node;  // a handle: traverse is not const
    walked.traverse(counted);
    const size_t bytes = counted.bytes;
    // The counts include what `drop` is about to take out, because the copy is made of the whole
    // element. Nothing on the way up to readQti catches this exception, so it ends the whole input
    // and not just the item.
    if (counted.elements > kMostTextElements) {
        throw BoundExceeded(origin + ": more than " + std::to_string(kMostTextElements) +
                            " elements in the text of one element");
    }
    if (bytes > kMostItemTextBytes) {
        // A shift by 10 divides by 1024 and rounds down: 300000 bytes are reported as 292 KiB.
        throw BoundExceeded(origin + ": " + std::to_string(bytes >> 10) +
                            " KiB of text in one element; an item holds at most " +
                            std::to_string(kMostItemTextBytes >> 10) + " KiB");
    }
    pugi::xml_document copy;
    // The removal works on a copy because callers read the same tree again: a choice is read once
    // without its feedback, then its feedback by itself.
    pugi::xml_node root = copy.append_copy(node);
    std::vector<pugi::xml_node> dropped;
    descendants(root, drop, dropped);
    for (pugi::xml_node d : dropped) d.parent().remove_child(d);
    std::ostringstream html;
    // Only the children are printed, not the element's own tag. Raw format adds no indentation or
    // line breaks that could end up in the text, and characters such as "<" are written escaped,
    // as the HTML reading needs them.
    for (pugi::xml_node c : root.children()) c.print(html, "", pugi::format_raw);
    HtmlText text = htmlToText(html.str());
    warnAboutText(text, origin, log);
    return text.lines;
}

// An href counts from the folder of the file that holds it: "items/q1.xml" with
// "../texts/sea.html" gives "texts/sea.html". One that climbs out of the package keeps its leading
// "..", which the reader of loose files looks for.
std::string resolve(const std::string& from, const std::string& href) {
    const fs::path joined = fs::path(from).parent_path() / href;
    return joined.lexically_normal().generic_string();
}

// Identifier and title are searched as one text. The hint comes first, so "hint-table" is a Hint,
// and a text with none of the words is a Passage.
MaterialKind kindOf(const std::string& identifier, const std::string& title) {
    std::string words = identifier + " " + title;
    std::transform(words.begin(), words.end(), words.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (words.find("hint") != std::string::npos) return MaterialKind::Hint;
    if (words.find("table") != std::string::npos || words.find("graph") != std::string::npos) {
        return MaterialKind::Table;
    }
    return MaterialKind::Passage;
}

// What an item takes from its surroundings, put together by whoever finds the item. `path` is also
// the base from which the item's own references are resolved.
struct ItemContext {
    std::string path;      // inside the package
    std::string origin;    // for messages
    std::string category;  // from the test or the metadata
    // The title of the section that refers to the item; empty for an item read without a test.
    std::string section;
};

// QTI 2.1 has no stimulus of its own: a shared passage is an HTML page
// that the item body embeds as an object.
bool isPassageObject(const pugi::xml_node& node) {
    if (canon(node.name()) != "object") return false;
    // Either sign is enough: an object with data="sea.html" and no type is a passage, one with
    // type="image/png" and data="sea.png" is not.
    const std::string type = attribute(node, "type").value();
    const std::string ext = fs::path(attribute(node, "data").value()).extension().string();
    return type == "text/html" || type == "application/xhtml+xml" || ext == ".html" ||
           ext == ".htm" || ext == ".xhtml";
}

// Links the item to the page and reads the page once. A material is known by its resolved path, so
// items that embed the same page share one entry, even when their hrefs are written differently.
void readPassageObject(const pugi::xml_node& object, const ItemContext& context,
                       const FileReader& read, ImportedItem& item, ImportLog& log) {
    const std::string data = attribute(object, "data").value();
    const std::string path = resolve(context.path, data);
    // Set before the search, so that the early return for a known page leaves the item linked. It
    // is cleared again when the page cannot be read, or the item would point at a material the log
    // does not hold.
    item.materialId = path;
    for (const ImportedMaterial& m : log.materials) {
        if (m.id == path) return;
    }
    const std::optional<std::string> bytes = read(path);
    if (!bytes) {
        log.warn(context.origin, "passage \"" + visibleText(data) + "\" cannot be read");
        item.materialId.clear();
        return;
    }
    HtmlText text = htmlPageToText(*bytes);
    warnAboutText(text, context.origin, log);
    ImportedMaterial material;
    material.id = path;
    // The path stands in for an identifier, so a page in a folder "hints" is a Hint by its
    // folder's name.
    material.kind = kindOf(path, attribute(object, "title").value());
    material.lines = std::move(text.lines);
    log.addMaterial(std::move(material));
}

// Does for a referenced stimulus file what readPassageObject does for an embedded page, with the
// same sharing by path and the same clearing of the link on failure.
void readStimulus(const pugi::xml_node& ref, const ItemContext& context, const FileReader& read,
                  ImportedItem& item, ImportLog& log) {
    const std::string href = attribute(ref, "href").value();
    const std::string path = resolve(context.path, href);
    item.materialId = path;
    for (const ImportedMaterial& m : log.materials) {
        if (m.id == path) return;
    }
    const std::optional<std::string> bytes = read(path);
    pugi::xml_document doc;
    // loadXml gives back a description of the fault, empty when the text was parsed. The test of
    // `bytes` has to stand first, since the other side dereferences it.
    if (!bytes || !loadXml(*bytes, doc).empty()) {
        log.warn(context.origin, "stimulus \"" + visibleText(href) + "\" cannot be read");
        item.materialId.clear();
        return;
    }
    const pugi::xml_node stimulus = doc.document_element();
    const pugi::xml_node body = child(stimulus, "stimulusbody");
    ImportedMaterial material;
    material.id = path;
    material.kind =
        kindOf(attribute(stimulus, "identifier").value(), attribute(stimulus, "title").value());
    // Without a body element the whole stimulus is read as the text.
    material.lines = nodeText(body ? body : stimulus, isFeedback, context.origin, log);
    log.addMaterial(std::move(material));
}

// Template variables, or a printed variable in the text (feedback may
// print an outcome such as the score).
bool isRandomised(const pugi::xml_node& root) {
    if (child(root, "templatedeclaration") || child(root, "templateprocessing")) return true;
    std::vector<pugi::xml_node> printed;
    // Only the body is searched: modal feedback stands outside it, so a score printed there does
    // not make the item randomised.
    descendants(
        child(root, "itembody"), [](const std::string& n) { return n == "printedvariable"; },
        printed);
    return !printed.empty();
}

// The cast matters for bytes outside ASCII: where char is signed they are negative, and
// std::tolower is undefined for such values.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// What shows a hint: the outcome values set where response processing
// tests an end-attempt interaction's variable, as (outcome, value) pairs.
using OutcomeValues = std::set<std::pair<std::string, std::string>>;

// Ties a hint button to the feedback it brings up. If the button's response is ASK, and a branch
// that tests ASK sets FEEDBACK to "h1", the result holds (FEEDBACK, h1), and readItem takes the
// feedback with that outcome and identifier as the hint.
OutcomeValues hintOutcomesOf(const pugi::xml_node& root,
                             const std::vector<pugi::xml_node>& endAttempts) {
    OutcomeValues shown;
    std::set<std::string> asks;
    for (pugi::xml_node e : endAttempts) asks.insert(attribute(e, "responseidentifier").value());
    std::vector<pugi::xml_node> branches;
    descendants(
        child(root, "responseprocessing"),
        [](const std::string& n) { return n == "responseif" || n == "responseelseif"; }, branches);
    for (pugi::xml_node branch : branches) {
        std::vector<pugi::xml_node> tests, sets;
        // A condition nested in this branch is not listed in `branches`, since descendants stops
        // at the outer one. Its tests and values are found here and count for the outer branch.
        descendants(
            branch, [](const std::string& n) { return n == "variable"; }, tests);
        descendants(
            branch, [](const std::string& n) { return n == "setoutcomevalue"; }, sets);
        const bool onAsk = std::any_of(tests.begin(), tests.end(), [&](const pugi::xml_node& t) {
            return asks.contains(attribute(t, "identifier").value());
        });
        if (!onAsk) continue;
        for (pugi::xml_node set : sets) {
            // The spaces are collapsed because the value may be laid out over several lines, while
            // the identifier it is compared with is an attribute.
            shown.emplace(attribute(set, "identifier").value(),
                          collapseSpaces(child(set, "basevalue").text().get()));
        }
    }
    return shown;
}

// Feedback on the whole item: modal feedback, and feedback blocks of the
// body outside the choices (a choice's own feedback is its explanation).
std::vector<pugi::xml_node> itemFeedback(const pugi::xml_node& root) {
    std::vector<pugi::xml_node> found = children(root, "modalfeedback");
    std::vector<pugi::xml_node> inBody;
    // The choices are matched only so that the search stops at them; otherwise feedback inside a
    // choice would be found here too and be taken for the whole item's. The loop below then leaves
    // them out.
    descendants(
        child(root, "itembody"),
        [](const std::string& n) { return isFeedback(n) || n == "simplechoice"; }, inBody);
    for (pugi::xml_node f : inBody) {
        if (canon(f.name()) != "simplechoice") found.push_back(f);
    }
    return found;
}

// A chain of checks, each ending in one skip with its reason, then the filling of the item. Only a
// single choice interaction with one correct answer, at most one credited choice and two to five
// choices gets through. The item joins the log in the last line, so a return before it leaves no
// half-filled item.
void readItem(const pugi::xml_node& root, const ItemContext& context, const FileReader& read,
              ImportLog& log) {
    std::string origin = context.origin;
    // The identifier goes behind the path: "quiz.zip: items/q1.xml (q1)".
    if (const char* id = attribute(root, "identifier").value(); *id != '\0') {
        origin += " (" + visibleText(id) + ")";
    }
    if (isRandomised(root)) {
        log.skip(origin,
                 "a randomised item (its numbers are drawn from template variables "
                 "as it is shown; a test holds fixed text)");
        return;
    }
    const pugi::xml_node body = child(root, "itembody");
    std::vector<pugi::xml_node> interactions, endAttempts;
    // "interaction" is itself 11 letters long, so the size test asks for something in front of it:
    // "choiceinteraction" passes, the bare word does not.
    descendants(
        body, [](const std::string& n) { return n.size() > 11 && n.ends_with("interaction"); },
        interactions);
    // An end-attempt interaction asks for a hint (or ends the attempt):
    // it is no question of its own.
    std::erase_if(interactions, [&](const pugi::xml_node& n) {
        if (canon(n.name()) != "endattemptinteraction") return false;
        // std::erase_if applies its predicate once to each element, so each of these nodes is
        // collected once as it is taken out. hintOutcomesOf needs them later.
        endAttempts.push_back(n);
        return true;
    });
    if (interactions.size() != 1) {
        log.skip(origin, interactions.empty()
                             ? std::string("no interaction")
                             : std::to_string(interactions.size()) + " interactions");
        return;
    }
    const pugi::xml_node interaction = interactions.front();
    const std::string kind = canon(interaction.name());
    if (kind != "choiceinteraction") {
        log.skip(origin, "a " + visibleText(interaction.name()) +
                             " (only single-choice "
                             "choice interactions can be held)");
        return;
    }
    // An absent attribute passes. "0", which in QTI means no limit, is refused just as "2" is.
    if (const pugi::xml_attribute most = attribute(interaction, "maxchoices");
        most && most.as_int() != 1) {
        log.skip(origin, "more than one choice may be chosen");
        return;
    }
    const std::string responseId = attribute(interaction, "responseidentifier").value();
    // Stays null when no declaration carries the interaction's response identifier; the next check
    // then skips the item.
    pugi::xml_node declaration;
    for (pugi::xml_node d : children(root, "responsedeclaration")) {
        if (responseId == attribute(d, "identifier").value()) declaration = d;
    }
    if (!declaration || std::string(attribute(declaration, "cardinality").value()) != "single") {
        log.skip(origin, "the response is not of single cardinality");
        return;
    }
    const std::vector<pugi::xml_node> values =
        children(child(declaration, "correctresponse"), "value");
    if (values.size() != 1) {
        log.skip(origin, values.empty() ? std::string("no correct response")
                                        : std::to_string(values.size()) + " correct answers");
        return;
    }
    // Counts the choices that a mapping gives a value other than 0. With A at 1 and B at 0.5 there
    // are two and the item is skipped; with B at 0 there is one. Without a mapping the count is 0
    // and the correct response alone decides.
    int credited = 0;
    for (pugi::xml_node entry : children(child(declaration, "mapping"), "mapentry")) {
        const double value = attribute(entry, "mappedvalue").as_double();
        if (value != 0) ++credited;
    }
    if (credited > 1) {
        log.skip(origin, "partial credit for more than one choice");
        return;
    }
    const std::vector<pugi::xml_node> choices = children(interaction, "simplechoice");
    if (choices.size() > 5 || choices.size() < 2) {
        log.skip(origin, std::to_string(choices.size()) + " choices (2 to 5 can be held)");
        return;
    }
    ImportedItem item;
    item.origin = origin;
    item.category = context.category;
    item.section = context.section;
    const std::string correct = collapseSpaces(values.front().text().get());
    // -1 stands for "not found yet"; it must not outlive the loop, since the feedback below
    // compares the key with choice indexes.
    item.key = -1;
    // From a choice's identifier to its index, for modal feedback that is addressed to one choice.
    std::map<std::string, size_t> byIdentifier;
    for (size_t i = 0; i < choices.size(); ++i) {
        const std::string id = attribute(choices[i], "identifier").value();
        byIdentifier[id] = i;
        if (id == correct) item.key = static_cast<int>(i);
        std::string text;
        // A choice is held as a single line, so its lines are joined with spaces: "Salt" and
        // "water" become "Salt water".
        for (const std::string& line : nodeText(choices[i], isFeedback, origin, log)) {
            text += (text.empty() ? "" : " ") + line;
        }
        item.choices.push_back(collapseSpaces(text));
        std::vector<std::string> explanation;
        std::vector<pugi::xml_node> feedback;
        // The feedback left out of the choice's text just above is read here as its explanation.
        descendants(choices[i], isFeedback, feedback);
        for (pugi::xml_node f : feedback) {
            for (std::string& line : nodeText(f, isFeedback, origin, log)) {
                explanation.push_back(std::move(line));
            }
        }
        // Pushed even when empty, so that explanations[i] belongs to choices[i]; the feedback
        // handed out below is placed by that index.
        item.explanations.push_back(std::move(explanation));
    }
    if (item.key < 0) {
        log.skip(origin,
                 "the correct response \"" + visibleText(correct) + "\" is none of the choices");
        return;
    }
    const OutcomeValues hintShown = hintOutcomesOf(root, endAttempts);
    std::vector<std::string> hint;
    // Each piece of feedback goes to the first place that fits: the hint, the choice whose
    // identifier it carries, or the right or wrong choices as a group. Feedback that fits none of
    // them is left out without a message.
    for (pugi::xml_node modal : itemFeedback(root)) {
        const std::string identifier = attribute(modal, "identifier").value();
        const std::string outcome = attribute(modal, "outcomeidentifier").value();
        std::vector<std::string> lines = nodeText(modal, isFeedback, origin, log);
        const bool named = lowerCase(identifier + " " + outcome).find("hint") != std::string::npos;
        // Feedback can be a hint only where the item has a way to ask for one. Without an
        // end-attempt interaction, even feedback named "hint" goes on to the cases below.
        if (!endAttempts.empty() && (hintShown.contains({outcome, identifier}) || named)) {
            for (std::string& line : lines) hint.push_back(std::move(line));
            continue;
        }
        // An identifier equal to a choice's means the feedback is about that choice, so it adds to
        // the explanation already read from inside the choice.
        if (const auto at = byIdentifier.find(identifier); at != byIdentifier.end()) {
            for (std::string& line : lines) item.explanations[at->second].push_back(line);
            continue;
        }
        // Feedback on the outcome of the whole answer: shown when it is
        // right, or when it is wrong.
        const std::string result = lowerCase(identifier);
        const std::string on = lowerCase(outcome);
        if ((on.find("feedback") == std::string::npos && on != "score") ||
            (result != "correct" && result != "incorrect")) {
            continue;
        }
        // showHide="hide" turns the meaning round: identifier "correct" is then seen on every
        // other outcome, so onRight becomes true != true, which is false, and the text goes to the
        // wrong choices.
        const bool hidden = lowerCase(attribute(modal, "showhide").value()) == "hide";
        const bool onRight = (result == "correct") != hidden;
        for (size_t i = 0; i < item.explanations.size(); ++i) {
            // With the key at 1 among three choices, text for a right answer goes to choice 1 and
            // text for a wrong one to 0 and 2. The lines are copied and not moved, since several
            // choices may need them.
            if ((static_cast<int>(i) == item.key) != onRight) continue;
            for (const std::string& line : lines) item.explanations[i].push_back(line);
        }
    }
    const pugi::xml_node prompt = child(interaction, "prompt");
    std::vector<pugi::xml_node> objects;
    descendants(
        body, [](const std::string& n) { return n == "object"; }, objects);
    // The first HTML object is taken as the passage. Once there is one, the stem below drops the
    // objects of the body, or the passage's fallback content would show up in the question.
    const auto passage = std::find_if(objects.begin(), objects.end(), isPassageObject);
    item.stem = nodeText(
        body,
        [&](const std::string& n) {
            return (n.size() > 11 && n.ends_with("interaction")) || isFeedback(n) ||
                   (n == "object" && passage != objects.end());
        },
        origin, log);
    // The prompt lies inside the interaction, which the stem has just left out, so it is read
    // separately and put after the body's text.
    if (prompt) {
        for (std::string& line : nodeText(prompt, isFeedback, origin, log)) {
            item.stem.push_back(std::move(line));
        }
    }
    // An item has room for one material, so a stimulus reference takes precedence over an embedded
    // page.
    if (const pugi::xml_node ref = child(root, "assessmentstimulusref")) {
        readStimulus(ref, context, read, item, log);
    } else if (passage != objects.end()) {
        readPassageObject(*passage, context, read, item, log);
    }
    // The hint is a material too and needs the same single place. An item at "items/q1.xml" gets
    // "items/q1.xml#hint" as its material; if its passage could not be read, the link was cleared
    // and the hint can still go in.
    if (!hint.empty()) {
        if (item.materialId.empty()) {
            item.materialId = context.path + "#hint";
            log.addMaterial({item.materialId, MaterialKind::Hint, std::move(hint)});
        } else {
            log.warn(origin, "the hint is left out: the item shows a passage in its place");
        }
    }
    log.add(std::move(item));
}

// A file that is missing, not XML or not an item costs a skip and no more, so the items after it
// are still read. The context is taken by value because the path is set on it.
void readItemFile(const std::string& path, ItemContext context, const FileReader& read,
                  ImportLog& log) {
    const std::optional<std::string> bytes = read(path);
    pugi::xml_document doc;
    if (!bytes) {
        log.skip(context.origin, "the item file " + visibleText(path) + " is missing");
        return;
    }
    if (const std::string fault = loadXml(*bytes, doc); !fault.empty()) {
        log.skip(context.origin, fault);
        return;
    }
    const pugi::xml_node root = doc.document_element();
    if (canon(root.name()) != "assessmentitem") {
        log.skip(context.origin, "not an assessment item");
        return;
    }
    context.path = path;
    readItem(root, context, read, log);
}

// A category attribute may list several words: "plant_cells hard" gives "plant_cells". A text
// without words gives an empty string.
std::string firstWord(const char* text) {
    std::istringstream words(text);
    std::string word;
    words >> word;
    return word;
}

// Walks the section in document order, so that items keep the order of the test. An item gets the
// title of the innermost section around it; titles of outer sections are not joined to it.
void readSection(const pugi::xml_node& section, const std::string& testPath,
                 const std::string& origin, const std::map<std::string, std::string>& categories,
                 const FileReader& read, ImportLog& log) {
    const std::string title = collapseSpaces(attribute(section, "title").value());
    for (pugi::xml_node c : section.children()) {
        const std::string name = canon(c.name());
        if (name == "assessmentsection") {
            readSection(c, testPath, origin, categories, read, log);
        } else if (name == "assessmentitemref") {
            // The reference counts from the test's folder: "tests/t.xml" with "../items/q1.xml"
            // gives "items/q1.xml". This is the same normal form in which readPackage stores the
            // topics, and the search in `categories` needs the two to match.
            const std::string path = resolve(testPath, attribute(c, "href").value());
            ItemContext context{path, origin + ": " + visibleText(path), "", title};
            // The metadata holds the topic's name; a category attribute only
            // identifiers, whose "_" stand for spaces.
            if (const auto at = categories.find(path); at != categories.end()) {
                context.category = at->second;
            } else {
                context.category = firstWord(attribute(c, "category").value());
                std::replace(context.category.begin(), context.category.end(), '_', ' ');
            }
            readItemFile(path, context, read, log);
        }
    }
}

void readTest(const pugi::xml_node& root, const std::string& path, const std::string& origin,
              const std::map<std::string, std::string>& categories, const FileReader& read,
              ImportLog& log) {
    // The first title found stays, so a package with several tests is named after the first that
    // has one.
    if (log.title.empty()) log.title = collapseSpaces(attribute(root, "title").value());
    for (pugi::xml_node part : children(root, "testpart")) {
        for (pugi::xml_node section : children(part, "assessmentsection")) {
            readSection(section, path, origin, categories, read, log);
        }
    }
}

// A topic in an item's package metadata: a classification's taxon or a
// keyword.
std::string metadataCategory(const pugi::xml_node& resource) {
    // The taxons are all tried before the first keyword, so a classification wins over a keyword
    // wherever the two stand. An element without a string inside is passed over.
    for (const char* name : {"taxon", "keyword"}) {
        std::vector<pugi::xml_node> found;
        descendants(
            resource, [&](const std::string& n) { return n == name; }, found);
        for (pugi::xml_node f : found) {
            std::vector<pugi::xml_node> strings;
            descendants(
                f, [](const std::string& n) { return n == "string" || n == "langstring"; },
                strings);
            if (!strings.empty()) return collapseSpaces(strings.front().text().get());
        }
    }
    return "";
}

// What was read, for the import to say.
std::string packageFormat(const std::vector<std::string>& types) {
    // One type with "v3p" in it, such as "imsqti_item_xmlv3p0", is enough to call the package 3.0.
    const bool three = std::any_of(types.begin(), types.end(), [](const std::string& t) {
        return t.find("v3p") != std::string::npos;
    });
    return three ? "a QTI 3.0 package" : "a QTI 2 package";
}

// Picks one way into the package. Tests come first, since they lead to their items and know the
// sections; items listed beside them are not read a second time. Items are read straight from the
// manifest only when it names no test, and QTI 1.2 is tried only when it names neither.
std::string readPackage(const std::string& file, const FileReader& read,
                        const std::vector<std::string>& names, ImportLog& log) {
    const std::optional<std::string> manifestText = read("imsmanifest.xml");
    pugi::xml_document manifest;
    if (!manifestText || !loadXml(*manifestText, manifest).empty()) {
        throw std::runtime_error(file + ": no readable imsmanifest.xml in the package");
    }
    std::vector<std::string> tests, items, types;
    std::map<std::string, std::string> categories;
    for (pugi::xml_node resources : children(manifest.document_element(), "resources")) {
        for (pugi::xml_node resource : children(resources, "resource")) {
            const std::string type = attribute(resource, "type").value();
            // QTI 1.x resources ("imsqti_xmlv1p2/.../assessment") are read below.
            if (isQti1ResourceType(type)) continue;
            // Normalised so that "./items/q1.xml" and a test's reference to the same file give the
            // same key in `categories`.
            const std::string href =
                fs::path(attribute(resource, "href").value()).lexically_normal().generic_string();
            // The types are told apart by a word inside them: "imsqti_test_xmlv2p1" is a test,
            // "imsqti_item_xmlv2p1" an item.
            if (type.find("test") != std::string::npos) tests.push_back(href);
            if (type.find("item") != std::string::npos) {
                items.push_back(href);
                if (std::string category = metadataCategory(resource); !category.empty()) {
                    categories[href] = category;
                }
            }
            if (type.find("test") != std::string::npos || type.find("item") != std::string::npos) {
                types.push_back(type);
            }
        }
    }
    if (!tests.empty()) {
        for (const std::string& test : tests) {
            // Unlike a missing item, an unreadable test ends the import: it alone says which items
            // belong to it and in which sections.
            const std::optional<std::string> bytes = read(test);
            pugi::xml_document doc;
            if (!bytes || !loadXml(*bytes, doc).empty()) {
                throw std::runtime_error(file + ": " + visibleText(test) +
                                         ": the test cannot be read");
            }
            readTest(doc.document_element(), test, file, categories, read, log);
        }
        return packageFormat(types);
    }
    if (!items.empty()) {
        for (const std::string& item : items) {
            ItemContext context{item, file + ": " + visibleText(item), "", ""};
            if (const auto at = categories.find(item); at != categories.end()) {
                context.category = at->second;
            }
            readItemFile(item, context, read, log);
        }
        return packageFormat(types);
    }
    // The 1.2 reader needs the list of names as well, because it can look for a quiz that the
    // manifest does not name.
    if (readQti12Package(manifest.document_element(), names, read, file, log)) {
        const std::string schema = collapseSpaces(
            child(child(manifest.document_element(), "metadata"), "schema").text().get());
        return schema.find("Cartridge") != std::string::npos ? "an IMS Common Cartridge (QTI 1.2)"
                                                             : "a QTI 1.2 package";
    }
    throw std::runtime_error(file +
                             ": no questions in the package (its manifest names no QTI test, "
                             "item or assessment, and none of its files is one)");
}

// The regular files of a package folder, by their path inside it.
std::vector<std::string> filesBelow(const fs::path& base) {
    std::vector<std::string> names;
    std::error_code ec;
    // With an error code the iterator reports trouble instead of throwing; the walk then stops and
    // the names found so far are kept.
    for (fs::recursive_directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        // Symbolic links are left out of the list, even those that lead to a regular file.
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) {
            names.push_back(fs::relative(it->path(), base).generic_string());
        }
        if (names.size() >= 10000) break;  // far past any package
    }
    // A directory is walked in no fixed order; sorted, the same folder gives the same list on each
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

std::string readLooseQti(const std::string& file, ByteBudget& reads, ImportLog& log) {
    // A loose file belongs to the package folder around it (the nearest
    // one with a manifest), or else to its own folder.
    const fs::path absolute = fs::absolute(file).lexically_normal();
    fs::path base = absolute.parent_path();
    for (fs::path dir = base; !dir.empty(); dir = dir.parent_path()) {
        if (fs::exists(dir / "imsmanifest.xml")) {
            base = dir;
            break;
        }
        // The root folder is its own parent, so without this the loop would not end for a file
        // with no manifest above it.
        if (dir == dir.parent_path()) break;
    }
    const FileReader fromDisk = [&](const std::string& path) -> std::optional<std::string> {
        // References stay inside the package's folder: an href names a
        // file of the package, never any file of the machine.
        if (path.empty() || fs::path(path).is_absolute() || path.rfind("..", 0) == 0) {
            return std::nullopt;
        }
        std::string bytes;
        try {
            bytes = readImportFileIn(base.string(), path);
        } catch (const BoundExceeded&) {
            // Has to be passed on: turned into a missing file, it would cost one skip or warning
            // and the reading would go on beyond the bound.
            throw;
        } catch (const RefusedFile& refused) {
            // Why the reference comes to nothing, beside the reader's word
            // that it does.
            log.warn(file, visibleText(refused.what()));
            return std::nullopt;
        } catch (const std::runtime_error&) {
            // To the caller this is the same as a file that is not there, and each caller decides
            // whether that is a warning, a skip or the end.
            return std::nullopt;
        }
        // Counted at each read, so a file referred to twice counts twice.
        reads.take(bytes.size());
        return bytes;
    };
    // The file's path as the package sees it, so that its references resolve inside the package:
    // with a manifest in "/c/quiz", "/c/quiz/items/q1.xml" becomes "items/q1.xml".
    const std::string name = fs::relative(absolute, base).generic_string();
    // A manifest given as the input stands for its whole package. The search above starts in the
    // file's own folder, so `base` is that folder.
    if (fs::path(file).filename() == "imsmanifest.xml") {
        return readPackage(file, fromDisk, filesBelow(base), log);
    }
    const std::string bytes = readImportFile(file);
    pugi::xml_document doc;
    if (const std::string fault = loadXml(bytes, doc); !fault.empty()) {
        throw std::runtime_error(file + ": " + fault);
    }
    const pugi::xml_node root = doc.document_element();
    // Asked of the raw name, since canon removes the very "qti-" that tells 3.0 from 2.
    const bool three = std::string_view(root.name()).find("qti-") != std::string_view::npos;
    if (canon(root.name()) == "assessmenttest") {
        // The manifest is not read on this way, so there are no topics from metadata and
        // readSection falls back on the category attributes.
        readTest(root, name, file, {}, fromDisk, log);
        return three ? "a QTI 3.0 test" : "a QTI 2 test";
    }
    if (canon(root.name()) == "questestinterop") {
        readQti12(file, bytes, log);
        return "QTI 1.2";
    }
    if (canon(root.name()) != "assessmentitem") {
        throw std::runtime_error(file + ": neither a QTI assessment item nor a test");
    }
    readItem(root, ItemContext{name, file, "", ""}, fromDisk, log);
    return three ? "a QTI 3.0 item" : "a QTI 2 item";
}

// A zip whose files all lie in one folder, as a folder zipped whole is:
// the package is that folder. Its prefix ("course/"), or empty.
std::string topFolderOf(const std::vector<std::string>& names) {
    const auto holds = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    if (holds("imsmanifest.xml")) return "";
    std::string top;
    for (const std::string& name : names) {
        // macOS adds this folder beside the one that was zipped; counted, it would make a second
        // top folder.
        if (name.rfind("__MACOSX/", 0) == 0) continue;
        const size_t slash = name.find('/');
        // A file at the top means there is no single folder around everything, so the names are
        // left as they are.
        if (slash == std::string::npos) return "";
        // The slash is kept in the prefix, so that "course2/a.xml" does not pass as lying in
        // "course/".
        if (top.empty()) top = name.substr(0, slash + 1);
        if (name.rfind(top, 0) != 0) return "";
    }
    // `top` is still empty when the zip holds nothing but skipped names, or nothing at all.
    if (top.empty() || !holds(top + "imsmanifest.xml")) return "";
    return top;
}

// A folder named as an input: the package it holds, at its top or in its
// one folder.
std::string packageFolder(const std::string& dir) {
    // The result is the path of the manifest and not of the folder, which makes readLooseQti take
    // the whole package.
    if (fs::exists(fs::path(dir) / "imsmanifest.xml")) {
        return (fs::path(dir) / "imsmanifest.xml").string();
    }
    std::vector<fs::path> inner;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_directory() && fs::exists(entry.path() / "imsmanifest.xml")) {
            inner.push_back(entry.path() / "imsmanifest.xml");
        }
    }
    // With two packages side by side there is no telling which is meant, so only a single one is
    // taken.
    if (inner.size() == 1) return inner.front().string();
    throw std::runtime_error(dir +
                             ": a folder without imsmanifest.xml (a package folder has "
                             "its manifest at the top)");
}

// An input refused part way leaves nothing of itself in the log.
class LogRollback {
  public:
    // Remembers how long each list is, not what it holds. That is enough as long as reading only
    // appends to the log; the title can be overwritten and is kept as a copy.
    explicit LogRollback(ImportLog& log)
        : log_(log),
          items_(log.items.size()),
          materials_(log.materials.size()),
          skips_(log.skips.size()),
          warnings_(log.warnings.size()),
          title_(log.title) {}
    // Runs when an exception leaves readQti as well, which is the case it is there for. Entries up
    // to the remembered sizes, from inputs read earlier into the same log, stay.
    ~LogRollback() {
        if (kept_) return;
        log_.items.erase(log_.items.begin() + static_cast<long>(items_), log_.items.end());
        log_.materials.erase(log_.materials.begin() + static_cast<long>(materials_),
                             log_.materials.end());
        log_.skips.erase(log_.skips.begin() + static_cast<long>(skips_), log_.skips.end());
        log_.warnings.erase(log_.warnings.begin() + static_cast<long>(warnings_),
                            log_.warnings.end());
        log_.title = title_;
    }
    // A copy would carry the same sizes and cut the log a second time.
    LogRollback(const LogRollback&) = delete;
    LogRollback& operator=(const LogRollback&) = delete;
    void keep() { kept_ = true; }

  private:
    ImportLog& log_;
    size_t items_, materials_, skips_, warnings_;
    std::string title_;
    bool kept_ = false;
};

}  // namespace

bool isZipPackage(const std::string& file) {
    std::string ext = fs::path(file).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The name is enough for the usual endings, in either case. Another file is known by its first
    // four bytes, the mark of a zip's first entry, so a package with an unusual name is still
    // opened as one.
    if (ext == ".zip" || ext == ".imscc" || ext == ".imscp") return true;
    return readHead(file, 4) == std::string_view("PK\x03\x04", 4);
}

// The way in for each kind of input. A folder is traded for its manifest and, like a loose file,
// read from disk by readLooseQti; a zip is opened here and handed to readPackage. Both work
// through a FileReader that takes paths inside the package, so the reading code does not know
// where the bytes come from. An exception on the way undoes what this input has put in the log.
std::string readQti(const std::string& file, ImportLog& log) {
    LogRollback rollback(log);
    // The log may already hold other inputs, so only the growth counts. Skips count too: a quiz
    // whose questions were all skipped is still a quiz, and its reasons stay in the log.
    const size_t before = log.items.size() + log.skips.size();
    // One budget for the whole input. The size of each file alone would not limit many references
    // to the same one.
    ByteBudget reads(kMostBytesRead, file + ": its files are read more than " +
                                         sizeText(kMostBytesRead) +
                                         " in all (the same files referred to again and again)");
    std::string format;
    if (fs::is_directory(file)) {
        format = readLooseQti(packageFolder(file), reads, log);
    } else if (isZipPackage(file)) {
        ZipPackage package(file);
        const std::vector<std::string> all = package.names();
        const std::string top = topFolderOf(all);
        std::vector<std::string> names;
        for (const std::string& name : all) {
            // The names lose the top folder here and the reader below puts it back, so
            // "course/items/q1.xml" is "items/q1.xml" to readPackage. With an empty `top` each
            // name passes unchanged.
            if (name.rfind(top, 0) == 0) names.push_back(name.substr(top.size()));
        }
        format = readPackage(
            file,
            [&](const std::string& path) -> std::optional<std::string> {
                // The lambda refers to `package`, `top` and `reads`, which all outlive the call to
                // readPackage.
                std::optional<std::string> bytes = package.read(top + path);
                if (bytes) reads.take(bytes->size());
                return bytes;
            },
            names, log);
    } else {
        format = readLooseQti(file, reads, log);
    }
    if (log.items.size() + log.skips.size() == before) {
        // Thrown before keep(), so the warnings gathered from this input go as well.
        throw std::runtime_error(file + ": " + format + " without questions");
    }
    // Has to come after the last step that can refuse the input.
    rollback.keep();
    return format;
}

}  // namespace itembank
