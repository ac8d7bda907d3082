// SPDX-License-Identifier: MIT
#include "tools/itembank/formats/qti/qti12_reader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <stdexcept>

#include "console/printable_text.h"
#include "tools/itembank/shared/html_text.h"

namespace itembank {

namespace {

namespace fs = std::filesystem;

// Looks at direct children and returns the first match. Without a match it returns an empty node,
// which pugixml lets callers go on using: its text, attributes and children are empty too. Chains
// such as kid(field, "fieldlabel").text().get() rely on this.
pugi::xml_node kid(const pugi::xml_node& node, const std::string& name) {
    for (pugi::xml_node c : node.children()) {
        if (c.type() == pugi::node_element && localName(c) == name) return c;
    }
    return {};
}

// Direct children only, in document order. An empty node gives an empty list, so callers need not
// check the parent first.
std::vector<pugi::xml_node> kids(const pugi::xml_node& node, const std::string& name) {
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node c : node.children()) {
        if (c.type() == pugi::node_element && localName(c) == name) found.push_back(c);
    }
    return found;
}

// A response_label is one choice inside a response and not a response itself, so it is excluded
// although it shares the prefix.
bool isResponse(const std::string& name) {
    return name.rfind("response_", 0) == 0 && name != "response_label";
}

// Elements named `name` below `node`, not looking inside `skip` elements.
void findBelow(const pugi::xml_node& node, const std::string& name,
               bool (*skip)(const std::string&), std::vector<pugi::xml_node>& found) {
    for (pugi::xml_node c : node.children()) {
        if (c.type() != pugi::node_element) continue;
        const std::string n = localName(c);
        // A match is not searched further, so an element nested in another of the same name is not
        // listed separately. The name is tested before `skip`.
        if (n == name) {
            found.push_back(c);
        } else if (skip == nullptr || !skip(n)) {
            findBelow(c, name, skip, found);
        }
    }
}

std::string lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can have in UTF-8 text.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The HTML of one text element: mattext, mat_formattedtext or mat_emtext.
void textOf(const pugi::xml_node& node, std::string& html) {
    const std::string name = localName(node);
    if (name == "mattext" || name == "mat_formattedtext" || name == "mat_emtext" ||
        name == "localizable_mattext") {
        // The type may stand in either attribute. The two are joined and searched for "html", so
        // "text/html" and "HTML" both count, and a missing type means plain text.
        const std::string type =
            lower(node.attribute("texttype").value()) + lower(node.attribute("type").value());
        const std::string text = node.text().get();
        // Plain text is made into HTML here because all the pieces end up in one string that
        // linesOf reads as HTML.
        html += type.find("html") != std::string::npos ? text : plainTextAsHtml(text);
        // The space keeps the words of neighbouring text elements from running together.
        html += " ";
        return;
    }
    if (name == "matimage") {
        const std::string label = node.attribute("label").value();
        const std::string uri = node.attribute("uri").value();
        // The image becomes an img tag whose alt text is the label or, without one, the file name:
        // "images/cell.png" gives "cell.png". It is escaped because it stands inside a quoted
        // attribute.
        html += "<img alt=\"" +
                proctor::htmlEscaped(label.empty() ? fs::path(uri).filename().string() : label) +
                "\">";
        return;
    }
    if (name == "matbreak") {
        html += "<br>";
        return;
    }
    // Any other element is treated as a wrapper: its children are added in document order, and
    // text lying directly in it is ignored.
    for (pugi::xml_node c : node.children()) {
        if (c.type() == pugi::node_element) textOf(c, html);
    }
}

// Converts the gathered HTML and logs what was lost under `origin`. Each call may write warnings,
// so it matters where and how often it is called.
std::vector<std::string> linesOf(const std::string& html, const std::string& origin,
                                 ImportLog& log) {
    HtmlText text = htmlToText(html);
    warnAboutText(text, origin, log);
    return text.lines;
}

// The metadata fields of an item or bank: label to entry.
std::map<std::string, std::string> metadataOf(const pugi::xml_node& holder) {
    std::map<std::string, std::string> fields;
    for (pugi::xml_node meta : kids(holder, "qtimetadata")) {
        for (pugi::xml_node field : meta.children()) {
            const std::string n = localName(field);
            // Two spellings of the field element are accepted. When a label occurs twice, the
            // later entry replaces the earlier one.
            if (n != "qtimetadatafield" && n != "qti_metadatafield") continue;
            fields[collapseSpaces(kid(field, "fieldlabel").text().get())] =
                collapseSpaces(kid(field, "fieldentry").text().get());
        }
    }
    return fields;
}

// Canvas's question types, as a teacher knows them.
std::string canvasTypeName(const std::string& type) {
    if (type == "text_only_question") return "a text without a question";
    std::string words = type;
    // 9 is the length of "_question". So "essay_question" becomes "essay" and then "an essay
    // question", and "short_answer_question" becomes "a short answer question".
    if (words.ends_with("_question")) words.resize(words.size() - 9);
    std::replace(words.begin(), words.end(), '_', ' ');
    const bool vowel = !words.empty() && std::string("aeiou").find(words[0]) != std::string::npos;
    return std::string(vowel ? "an " : "a ") + words + " question";
}

// The words Blackboard and WebCT keep as names of their own strings
// ("yes_no.true"), as their pages show them.
std::string choiceWords(const std::string& text) {
    static const std::map<std::string, std::string> words = {
        {"true", "True"},
        {"false", "False"},
        {"true_false.true", "True"},
        {"true_false.false", "False"},
        {"yes_no.true", "Yes"},
        {"yes_no.false", "No"},
        {"agree_disagree.true", "Agree"},
        {"agree_disagree.false", "Disagree"},
        {"right_wrong.true", "Right"},
        {"right_wrong.false", "Wrong"},
    };
    // The whole text has to match, in lower case, so a choice that merely contains one of these
    // names is returned unchanged.
    const auto at = words.find(text);
    return at == words.end() ? text : at->second;
}

// The result begins a skip reason: readItem adds ", not a choice of answers" to it. An unlisted
// element is named as it stands.
std::string responseName(const std::string& name) {
    if (name == "response_str") return "a typed answer";
    if (name == "response_num") return "a typed number";
    if (name == "response_xy") return "a place to click on an image";
    if (name == "response_grp") return "a matching of groups";
    return "an answer of the kind " + name;
}

// Whether a setvar gives points: a positive number, or a name (such as
// "SCORE.max") that stands for the most.
bool givesPoints(const pugi::xml_node& setvar) {
    // A missing action counts as setting the score. Actions other than set and add are not taken
    // as giving points.
    const std::string action = lower(setvar.attribute("action").value());
    if (!action.empty() && action != "set" && action != "add") return false;
    // A count of wrong answers (Respondus keeps one) is no score.
    const std::string variable = lower(std::string(setvar.attribute("varname").value()) +
                                       setvar.attribute("variablename").value());
    if (variable.find("incorrect") != std::string::npos) return false;
    const std::string value = collapseSpaces(setvar.text().get());
    if (value.empty()) return false;
    // "100" gives points, "0" and "-5" do not. "SCORE.max" makes stod throw and ends at the last
    // return, which is true.
    try {
        size_t used = 0;
        const double number = std::stod(value, &used);
        // Trusts the number only if stod used the whole value; a value that merely starts with
        // digits is treated like a name and counts as points.
        if (used == value.size()) return number > 0;
    } catch (const std::exception&) {
    }
    return true;
}

// One respcondition, reduced to what readItem needs. `on` is Choice for a test of exactly one
// answer, Other for a condition with no test or just "other", and Combination for everything else.
struct Condition {
    enum class On { Choice, Other, Combination } on = On::Other;
    std::string choice;  // when on one choice
    bool credits = false;
    bool goesOn = false;                // continue="Yes"
    std::vector<std::string> feedback;  // linkrefids
};

Condition readCondition(const pugi::xml_node& condition) {
    Condition c;
    c.goesOn = lower(condition.attribute("continue").value()) == "yes";
    // One setvar that gives points is enough for the condition to count as crediting.
    for (pugi::xml_node setvar : kids(condition, "setvar"))
        c.credits = c.credits || givesPoints(setvar);
    for (pugi::xml_node shown : kids(condition, "displayfeedback")) {
        c.feedback.push_back(shown.attribute("linkrefid").value());
    }
    // Without a conditionvar this is an empty node, so there are no tests and the condition stays
    // Other.
    const pugi::xml_node var = kid(condition, "conditionvar");
    std::vector<pugi::xml_node> tests;
    for (pugi::xml_node t : var.children()) {
        if (t.type() == pugi::node_element) tests.push_back(t);
    }
    if (tests.empty() || (tests.size() == 1 && localName(tests[0]) == "other")) return c;
    if (tests.size() == 1 && localName(tests[0]) == "varequal") {
        c.on = Condition::On::Choice;
        c.choice = collapseSpaces(tests[0].text().get());
        // Blackboard names the choice as the respident of an empty test.
        if (c.choice.empty()) c.choice = tests[0].attribute("respident").value();
        return c;
    }
    // Reached with several tests, or with one that is neither "other" nor "varequal". A lone
    // varequal wrapped in another element lands here as well, since just the top level is looked
    // at.
    c.on = Condition::On::Combination;
    return c;
}

// Where an item belongs. It is passed down by value, so what a section changes reaches the items
// and sections inside it but not its neighbours.
struct Place {
    std::string section;
    std::string category;
};

// Items that an assessment refers to by ident (WebCT and Blackboard Vista
// keep each question in a file of its own), with the file each is in.
using ItemPool = std::map<std::string, std::pair<pugi::xml_node, std::string>>;

// What the whole package holds, for the parts that refer to it.
struct Holdings {
    ItemPool items;
    std::set<std::string> banks;  // the idents of its question banks
};

// Every refusal logs one skip and returns, and log.add comes last, so a question is never added in
// part. The structure and the key are checked before any text is converted, since the conversion
// may log warnings for the item.
void readItem(const pugi::xml_node& item, const std::string& file, const Place& place,
              ImportLog& log) {
    std::string origin = file;
    const std::string ident = item.attribute("ident").value();
    const std::string title = collapseSpaces(item.attribute("title").value());
    // The ident is preferred to the title; with neither, the origin is the file alone.
    if (!ident.empty() || !title.empty()) {
        origin += " (" + visibleText(ident.empty() ? title : ident) + ")";
    }
    const std::map<std::string, std::string> meta = metadataOf(kid(item, "itemmetadata"));
    // Checked just when the metadata has the field. Items without it are judged by their structure
    // below.
    if (const auto type = meta.find("question_type"); type != meta.end()) {
        if (type->second != "multiple_choice_question" && type->second != "true_false_question") {
            log.skip(origin, canvasTypeName(type->second));
            return;
        }
    }
    const pugi::xml_node presentation = kid(item, "presentation");
    std::vector<pugi::xml_node> responses;
    // Responses may lie at any depth inside layout elements, so this goes down through everything
    // except the responses themselves. It is a std::function because it has to call itself.
    std::function<void(const pugi::xml_node&)> collect = [&](const pugi::xml_node& node) {
        for (pugi::xml_node c : node.children()) {
            if (c.type() != pugi::node_element) continue;
            if (isResponse(localName(c))) {
                responses.push_back(c);
            } else {
                collect(c);
            }
        }
    };
    collect(presentation);
    if (responses.empty()) {
        log.skip(origin, "no answers to choose from (a text, not a question)");
        return;
    }
    if (responses.size() > 1) {
        log.skip(origin, std::to_string(responses.size()) +
                             " answers to give (one choice of answers can be held)");
        return;
    }
    const pugi::xml_node response = responses.front();
    if (localName(response) != "response_lid") {
        log.skip(origin, responseName(localName(response)) + ", not a choice of answers");
        return;
    }
    // A response that does not state its cardinality is taken as single.
    const std::string cardinality = lower(response.attribute("rcardinality").value());
    if (!cardinality.empty() && cardinality != "single") {
        log.skip(origin, "more than one choice may be chosen");
        return;
    }
    const pugi::xml_node render = kid(response, "render_choice");
    if (!render) {
        log.skip(origin, "the choices are not a list (only render_choice can be held)");
        return;
    }
    std::vector<pugi::xml_node> labels;
    // The labels are searched at any depth, since they may be wrapped in other elements. Document
    // order becomes the order of the choices.
    findBelow(render, "response_label", nullptr, labels);
    if (labels.size() < 2) {
        log.skip(origin, labels.empty() ? "no choices" : "one choice only (2 to 5 can be held)");
        return;
    }
    std::set<std::string> idents;
    for (pugi::xml_node label : labels) idents.insert(label.attribute("ident").value());
    std::vector<Condition> conditions;
    // The conditions of all resprocessing elements go into one list. Their order has to be kept,
    // because the feedback step below depends on which condition came first.
    for (pugi::xml_node processing : kids(item, "resprocessing")) {
        for (pugi::xml_node condition : kids(processing, "respcondition")) {
            conditions.push_back(readCondition(condition));
        }
    }
    std::set<std::string> credited;
    for (const Condition& c : conditions) {
        if (!c.credits) continue;
        // Matters for crediting conditions alone: a combination that gives no points has already
        // been passed over and does not stop the import.
        if (c.on == Condition::On::Combination) {
            log.skip(origin, "the right answer is a combination of choices");
            return;
        }
        // A crediting condition that holds for "other" names no choice, so it cannot tell which
        // one is right.
        if (c.on != Condition::On::Choice) continue;
        if (!idents.contains(c.choice)) {
            log.skip(origin, "the answer that scores, \"" + visibleText(c.choice) +
                                 "\", is none of the choices");
            return;
        }
        // A set, so two conditions that credit the same choice still count as one right answer.
        credited.insert(c.choice);
    }
    if (credited.size() != 1) {
        log.skip(origin, credited.empty()
                             ? std::string("no choice scores points, so none is right")
                             : std::to_string(credited.size()) +
                                   " choices score points (one right answer can be held)");
        return;
    }
    ImportedItem imported;
    imported.origin = origin;
    imported.section = place.section;
    imported.category = place.category;
    std::vector<pugi::xml_node> stemMaterial;
    // Takes material anywhere in the presentation but not inside the response, where the texts of
    // the choices are. The break added after each piece keeps them on separate lines.
    findBelow(presentation, "material", isResponse, stemMaterial);
    std::string stemHtml;
    for (pugi::xml_node m : stemMaterial) {
        textOf(m, stemHtml);
        stemHtml += "<br>";
    }
    imported.stem = linesOf(stemHtml, origin, log);
    // Maps an ident to its place among the kept choices. With labels A, B and C where B is blank,
    // A is 0 and C is 1; the key is counted the same way.
    std::map<std::string, size_t> byIdent;
    std::vector<pugi::xml_node> shown;
    for (pugi::xml_node label : labels) {
        const std::string id = label.attribute("ident").value();
        std::string html;
        textOf(label, html);
        const std::string text = choiceWords(joinedLine(linesOf(html, origin, log)));
        // Blackboard keeps the answers a teacher left blank.
        if (text.empty()) {
            if (credited.contains(id)) {
                log.skip(origin, "the right answer has no text");
                return;
            }
            log.warn(origin, "a choice without text is left out");
            continue;
        }
        byIdent[id] = shown.size();
        if (credited.contains(id)) imported.key = static_cast<int>(shown.size());
        shown.push_back(label);
        imported.choices.push_back(text);
    }
    // Counted after blank choices are dropped: six labels with one blank still fit, while two
    // labels with one blank do not.
    if (shown.size() < 2 || shown.size() > 5) {
        log.skip(origin, std::to_string(shown.size()) + " choices with text (2 to 5 can be held)");
        return;
    }
    // From here index i means the same choice in `labels`, `choices` and `explanations`.
    labels = shown;
    imported.explanations.resize(labels.size());
    std::map<std::string, pugi::xml_node> feedback;
    for (pugi::xml_node f : kids(item, "itemfeedback")) feedback[f.attribute("ident").value()] = f;
    // Appends, so a choice named by several conditions gathers their feedback in the order of the
    // conditions. A link to feedback that the item does not have is ignored.
    const auto give = [&](size_t choice, const std::string& link) {
        const auto at = feedback.find(link);
        if (at == feedback.end()) return;
        std::string html;
        textOf(at->second, html);
        for (std::string& line : linesOf(html, origin, log)) {
            imported.explanations[choice].push_back(std::move(line));
        }
    };
    // Tells whether an earlier condition has given points, which decides what an Other condition
    // means. Say the choices are A, B and C, and the conditions are Other with continue showing G,
    // then B scoring and showing R, then Other showing W. B gets G and R, and A and C get W.
    bool scored = false;
    // The key is set by now: the credited ident belongs to one of the labels, and a blank text for
    // it has already returned.
    const size_t key = static_cast<size_t>(imported.key);
    for (const Condition& c : conditions) {
        for (const std::string& link : c.feedback) {
            if (c.on == Condition::On::Choice) {
                // The ident is not found when its choice was left out as blank; its feedback is
                // then dropped with it.
                if (const auto at = byIdent.find(c.choice); at != byIdent.end())
                    give(at->second, link);
            } else if (c.on == Condition::On::Other && !scored && c.goesOn) {
                give(key, link);  // shown whatever is chosen: with the key's, as general feedback
            } else if (c.on == Condition::On::Other) {
                // A catch-all that comes after scoring, or does not continue, speaks to those who
                // missed the right answer, so it goes to every choice but the key.
                for (size_t i = 0; i < labels.size(); ++i) {
                    if (i != key) give(i, link);
                }
            }
        }
        // Set after the condition's own feedback is handed out, so a condition is judged by the
        // ones before it and not by itself.
        if (c.credits) scored = true;
    }
    log.add(std::move(imported));
}

// Walks the section in document order and calls itself for nested sections. `place` is a copy, so
// a title set here does not leak into the next section.
void readSection(const pugi::xml_node& section, const std::string& file, Place place,
                 const Holdings& held, ImportLog& log) {
    // A section without a title keeps the one around it.
    if (const std::string title = collapseSpaces(section.attribute("title").value());
        !title.empty()) {
        place.section = title;
    }
    bool any = false;
    for (pugi::xml_node c : section.children()) {
        const std::string name = localName(c);
        if (name == "item") {
            readItem(c, file, place, log);
            any = true;
        } else if (name == "section") {
            readSection(c, file, place, held, log);
            any = true;
        } else if (name == "itemref") {
            const std::string ref = c.attribute("linkrefid").value();
            // The item is read with the place of the section that refers to it, but with the file
            // it was found in, so its origin points to where the question is kept.
            if (const auto at = held.items.find(ref); at != held.items.end()) {
                readItem(at->second.first, at->second.second, place, log);
            } else {
                log.skip(file + " (" + visibleText(ref) + ")",
                         "the question it refers to is not in the export");
            }
            // Also set for a reference that was not found: that skip is already logged, so the
            // message about question banks below is not needed.
            any = true;
        }
    }
    std::vector<pugi::xml_node> banks;
    findBelow(section, "sourcebank_ref", nullptr, banks);
    // Drawn from a bank of the export: its questions come in with the bank.
    std::erase_if(banks, [&](const pugi::xml_node& bank) {
        return held.banks.contains(collapseSpaces(bank.text().get()));
    });
    // Logged when the section has no item, subsection or reference of its own and draws on a bank
    // that the export does not hold. A section with both fixed and drawn questions gets no
    // message.
    if (!any && !banks.empty()) {
        std::string where = file;
        if (!place.section.empty()) where += " (" + visibleText(place.section) + ")";
        log.skip(where,
                 "questions drawn from a question bank as the quiz is shown; the bank "
                 "itself comes in when the export holds it");
    }
}

// The assessments, banks and items of one questestinterop document; those
// whose ident is in `skipIdents` are left to another copy.
void readRoot(const pugi::xml_node& root, const std::string& file,
              const std::set<std::string>& skipIdents, const Holdings& held, ImportLog& log) {
    for (pugi::xml_node c : root.children()) {
        const std::string name = localName(c);
        // An element without an ident gives an empty string here, which readQti12Package never
        // puts in the set, so such elements are read.
        if (skipIdents.contains(c.attribute("ident").value())) continue;
        if (name == "assessment") {
            // The first assessment with a title names the import; later ones do not replace it.
            if (log.title.empty()) log.title = collapseSpaces(c.attribute("title").value());
            for (pugi::xml_node section : kids(c, "section"))
                readSection(section, file, {}, held, log);
        } else if (name == "objectbank") {
            Place place;
            const std::map<std::string, std::string> meta = metadataOf(c);
            // Without a bank_title the category stays empty, and the bank's questions still come
            // in.
            if (const auto at = meta.find("bank_title"); at != meta.end())
                place.category = at->second;
            for (pugi::xml_node item : kids(c, "item")) readItem(item, file, place, log);
            for (pugi::xml_node section : kids(c, "section")) {
                readSection(section, file, place, held, log);
            }
        } else if (name == "section") {
            readSection(c, file, {}, held, log);
        } else if (name == "item") {
            readItem(c, file, {}, log);
        }
    }
}

// "%20" and the like in an href, as the file is named.
std::string unescapeHref(const std::string& href) {
    std::string out;
    for (size_t i = 0; i < href.size(); ++i) {
        // Two characters must follow the percent sign and both must be hex digits; otherwise it is
        // kept as it stands. "my%20quiz.xml" becomes "my quiz.xml", and "100%.xml" does not
        // change.
        if (href[i] == '%' && i + 2 < href.size() &&
            std::isxdigit(static_cast<unsigned char>(href[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(href[i + 2]))) {
            out += static_cast<char>(std::stoi(href.substr(i + 1, 2), nullptr, 16));
            // Steps over the two digits; the loop itself steps over the percent sign.
            i += 2;
        } else {
            out += href[i];
        }
    }
    // Normalised so that paths can be compared as plain strings: "./a/../quiz.xml" becomes
    // "quiz.xml".
    return fs::path(out).lexically_normal().generic_string();
}

// One parsed file of the package. The nodes used elsewhere are handles into `doc`, so they are
// good just as long as the Document is.
struct Document {
    std::string path;
    std::string bytes;
    pugi::xml_document doc;
    bool canvasOwn = false;  // Canvas's full export of a quiz
};

}  // namespace

// QTI 1.x resource types: "imsqti_xmlv1p2", "ims_qtiasiv1p2", and
// Blackboard's own "assessment/x-bb-qti-pool" and "-test".
bool isQti1ResourceType(const std::string& type) {
    // Both parts are needed: "imsqti_xmlv2p1" has "qti" but none of the version marks and is
    // refused, and a type with "v1p" but no "qti" is refused too.
    const std::string t = lower(type);
    return t.find("qti") != std::string::npos &&
           (t.find("v1p") != std::string::npos || t.find("asiv1") != std::string::npos ||
            t.find("x-bb-qti") != std::string::npos);
}

// Reads a single document outside a package. The Holdings passed on are empty, so an itemref in it
// is logged as a question that is not in the export.
void readQti12(const std::string& origin, const std::string& bytes, ImportLog& log) {
    pugi::xml_document doc;
    if (const std::string fault = loadXml(bytes, doc); !fault.empty()) {
        throw std::runtime_error(origin + ": " + fault);
    }
    if (localName(doc.document_element()) != "questestinterop") {
        throw std::runtime_error(origin + ": not QTI 1.2 (no <questestinterop> element)");
    }
    readRoot(doc.document_element(), origin, {}, {}, log);
}

// Works in stages: pick the files the manifest names, load them, index what they refer to, then
// read the items. Returns false when no QTI 1.x document was found, leaving it to the caller what
// to do next; it does not throw for that itself.
bool readQti12Package(const pugi::xml_node& manifest, const std::vector<std::string>& names,
                      const FileReader& read, const std::string& file, ImportLog& log) {
    std::vector<std::string> wanted;
    // Keeps the manifest's order and drops repeats. A resource often names the same file in its
    // href and in a file element, and its questions would otherwise come in twice.
    const auto want = [&](const std::string& path) {
        if (!path.empty() && std::find(wanted.begin(), wanted.end(), path) == wanted.end()) {
            wanted.push_back(path);
        }
    };
    std::vector<pugi::xml_node> resources;
    for (pugi::xml_node group : kids(manifest, "resources")) {
        for (pugi::xml_node resource : kids(group, "resource")) resources.push_back(resource);
    }
    for (pugi::xml_node resource : resources) {
        const bool qti = isQti1ResourceType(resource.attribute("type").value());
        std::vector<std::string> files;
        for (pugi::xml_attribute a : resource.attributes()) {
            // Blackboard names a resource's file as bb:file.
            const std::string name = a.name();
            if (name == "href" || name.ends_with(":file")) files.push_back(unescapeHref(a.value()));
        }
        for (pugi::xml_node f : kids(resource, "file"))
            files.push_back(unescapeHref(f.attribute("href").value()));
        for (const std::string& path : files) {
            // Files in non_cc_assessments/ are wanted whatever type their resource has; others
            // need a QTI 1.x type.
            if (qti || path.rfind("non_cc_assessments/", 0) == 0) want(path);
        }
    }
    std::vector<Document> documents;
    std::vector<std::string> missing;
    // A file that cannot be read is noted in `missing`. One that is read but is not a
    // questestinterop document is dropped without a word, which lets the fallback below try every
    // file with a likely extension.
    const auto load = [&](const std::string& path) {
        const std::optional<std::string> bytes = read(path);
        if (!bytes) {
            missing.push_back(path);
            return;
        }
        Document d;
        d.path = path;
        d.bytes = *bytes;
        if (!loadXml(d.bytes, d.doc).empty() ||
            localName(d.doc.document_element()) != "questestinterop") {
            return;
        }
        d.canvasOwn = path.rfind("non_cc_assessments/", 0) == 0;
        documents.push_back(std::move(d));
    };
    for (const std::string& path : wanted) load(path);
    if (documents.empty()) {
        // A manifest may name its file wrongly (an href escaped, a file
        // renamed): any QTI 1.2 file of the package is read.
        missing.clear();
        for (const std::string& name : names) {
            const std::string ext = lower(fs::path(name).extension().string());
            if (ext == ".xml" || ext == ".qti" || ext == ".dat") load(name);
        }
        // Warns just when the manifest did name something; if it named no QTI file at all, the
        // search by extension is not worth a message.
        if (!documents.empty() && !wanted.empty()) {
            log.warn(file, "the manifest names " + visibleText(wanted.front()) +
                               ", which is not in the package; read " +
                               visibleText(documents.front().path) + " instead");
        }
    }
    for (const std::string& path : missing) {
        log.warn(file, "the manifest names " + visibleText(path) + ", which is not in the package");
    }
    if (documents.empty()) return false;
    // A Canvas cartridge holds each quiz twice: as Common Cartridge QTI
    // (only the types the cartridge knows) and in Canvas's own export.
    std::set<std::string> ownCopies;
    // Collects the idents of the top elements in Canvas's own files. readRoot then passes over
    // those idents in the other files, so a quiz with the ident "q1" in both is read once, from
    // Canvas's own export.
    for (const Document& d : documents) {
        if (!d.canvasOwn) continue;
        for (pugi::xml_node c : d.doc.document_element().children()) {
            // An empty ident must stay out of the set, or readRoot would pass over every element
            // that has none.
            if (const char* ident = c.attribute("ident").value(); *ident != '\0')
                ownCopies.insert(ident);
        }
    }
    // Questions kept in files of their own come in through the assessment
    // that refers to them.
    std::vector<pugi::xml_node> refs;
    // Used just to learn whether there are references, since the other files need to be parsed
    // only then.
    for (const Document& d : documents) findBelow(d.doc, "itemref", nullptr, refs);
    // A list and not a vector, because held.items keeps nodes that point into these documents: a
    // list never moves its elements as it grows. It also has to live until the last readRoot call
    // below.
    std::list<Document> pooled;
    Holdings held;
    for (const Document& d : documents) {
        for (pugi::xml_node bank : kids(d.doc.document_element(), "objectbank")) {
            held.banks.insert(bank.attribute("ident").value());
        }
    }
    if (!refs.empty()) {
        for (const std::string& name : names) {
            const std::string ext = lower(fs::path(name).extension().string());
            // Files already among the documents are read in their own right and are not pooled
            // again.
            const bool done = std::any_of(documents.begin(), documents.end(),
                                          [&](const Document& d) { return d.path == name; });
            if (done || (ext != ".xml" && ext != ".qti")) continue;
            const std::optional<std::string> bytes = read(name);
            if (!bytes) continue;
            Document& d = pooled.emplace_back();
            d.path = name;
            d.bytes = *bytes;
            // A file that is not XML adds no items, and the search goes on with the next name.
            if (!loadXml(d.bytes, d.doc).empty()) continue;
            std::vector<pugi::xml_node> items;
            findBelow(d.doc, "item", nullptr, items);
            for (pugi::xml_node item : items) {
                // emplace keeps the first item when an ident occurs again, so the order of `names`
                // decides which one is used.
                held.items.emplace(item.attribute("ident").value(),
                                   std::make_pair(item, file + ": " + visibleText(name)));
            }
        }
    }
    // Runs after the banks, the pool and the copies are all known, so the order of the files does
    // not affect what a reference finds.
    for (const Document& d : documents) {
        // Canvas's own files get an empty set to skip, since their own idents are what ownCopies
        // holds and they would otherwise pass over themselves.
        readRoot(d.doc.document_element(), file + ": " + visibleText(d.path),
                 d.canvasOwn ? std::set<std::string>{} : ownCopies, held, log);
    }
    return true;
}

}  // namespace itembank
