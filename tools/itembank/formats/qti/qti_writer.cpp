// SPDX-License-Identifier: MIT
#include "tools/itembank/formats/qti/qti_writer.h"

#include <cctype>
#include <list>
#include <memory>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>

#include "common/info_code.h"
#include "tools/itembank/shared/whole_file.h"
#include "tools/itembank/shared/zip_library.h"

namespace itembank {

namespace {

// The default namespace on the root of each test, item and stimulus document. The two below serve
// the manifest and the topic metadata.
constexpr const char* kQtiNamespace = "http://www.imsglobal.org/xsd/imsqtiasi_v3p0";
constexpr const char* kCpNamespace = "http://www.imsglobal.org/xsd/qti/qtiv3p0/imscp_v1p1";
constexpr const char* kLomNamespace = "http://ltsc.ieee.org/xsd/LOM";

std::string save(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// Returns the new child, so calls nest to build a path: the inner call makes the parent of the
// outer one. A document can be passed as the parent, which makes its root. pugixml copies the
// attribute values, so temporary strings are fine here.
pugi::xml_node element(pugi::xml_node parent, const char* name,
                       std::initializer_list<std::pair<const char*, std::string>> attributes = {}) {
    pugi::xml_node node = parent.append_child(name);
    for (const auto& [key, value] : attributes) node.append_attribute(key) = value.c_str();
    return node;
}

// Lines as text with a <br/> between them.
void appendLines(pugi::xml_node parent, const std::vector<std::string>& lines) {
    // The break goes before every line but the first, so three lines get two breaks and the text
    // does not end in one. An empty line still gets its break: "a", "", "b" shows a blank line
    // between a and b.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) parent.append_child("br");
        parent.append_child(pugi::node_pcdata).set_value(lines[i].c_str());
    }
}

// Laid-out text (indented lines, columns of figures) keeps its spaces only
// as preformatted text.
bool isLaidOut(const std::vector<std::string>& lines) {
    // One line is enough: a leading space or two spaces in a row anywhere decides for the whole
    // block. "12  34" is laid out, "12 34" is not, and tabs are not looked at.
    for (const std::string& line : lines) {
        if (!line.empty() && line[0] == ' ') return true;
        if (line.find("  ") != std::string::npos) return true;
    }
    return false;
}

// Adds exactly one child to the parent, a "pre" or a "p". In a "pre" the newlines themselves break
// the lines, so no <br/> is needed there.
void appendBlock(pugi::xml_node parent, const std::vector<std::string>& lines) {
    if (isLaidOut(lines)) {
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
        parent.append_child("pre").append_child(pugi::node_pcdata).set_value(text.c_str());
        return;
    }
    appendLines(parent.append_child("p"), lines);
}

// Both the package's file map and the items' references take the path from here, so the two agree
// for the same material id.
std::string stimulusPath(const std::string& id) {
    return "stimuli/" + qtiIdentifier(id) + ".xml";
}

// Children are appended in the order the QTI schema fixes: response declaration, outcome
// declarations, stimulus reference, body, response processing. Keep that order when adding one.
// The identifier must be the one the test and the manifest use for this item.
std::string itemXml(const ImportedItem& item, const std::string& identifier,
                    const ImportLog& test) {
    static const char kLetters[] = "ABCDE";
    pugi::xml_document doc;
    pugi::xml_node root = element(doc, "qti-assessment-item",
                                  {{"xmlns", kQtiNamespace},
                                   {"identifier", identifier},
                                   {"title", identifier},
                                   {"adaptive", "false"},
                                   {"time-dependent", "false"}});
    pugi::xml_node response = element(
        root, "qti-response-declaration",
        {{"identifier", "RESPONSE"}, {"cardinality", "single"}, {"base-type", "identifier"}});
    // The key is an index from 0 to 4 into the letters: 2 gives "C". It must point at one of the
    // choices written below, whose identifiers are the same letters.
    element(element(response, "qti-correct-response"), "qti-value")
        .text()
        .set(std::string(1, kLetters[item.key]).c_str());
    // Both outcomes are declared because the response processing at the end sets them, and the
    // inline feedback refers to FEEDBACK by name.
    element(root, "qti-outcome-declaration",
            {{"identifier", "SCORE"}, {"cardinality", "single"}, {"base-type", "float"}});
    element(root, "qti-outcome-declaration",
            {{"identifier", "FEEDBACK"}, {"cardinality", "single"}, {"base-type", "identifier"}});
    if (!item.materialId.empty()) {
        for (const ImportedMaterial& m : test.materials) {
            if (m.id != item.materialId) continue;
            // The item lies in items/ and the stimulus in stimuli/, so the reference first climbs
            // out: "../stimuli/" and so on. A material id that matches nothing in the test adds no
            // reference.
            element(root, "qti-assessment-stimulus-ref",
                    {{"identifier", qtiIdentifier(m.id)},
                     {"href", "../" + stimulusPath(m.id)},
                     {"title", proctor::info_code::kindName(m.kind)}});
        }
    }
    pugi::xml_node body = element(root, "qti-item-body");
    appendBlock(body, item.stem);
    pugi::xml_node interaction =
        element(body, "qti-choice-interaction",
                {{"response-identifier", "RESPONSE"}, {"max-choices", "1"}});
    // At most five choices are written, one for each letter in kLetters.
    for (size_t c = 0; c < item.choices.size() && c < 5; ++c) {
        const std::string letter(1, kLetters[c]);
        pugi::xml_node choice = element(interaction, "qti-simple-choice", {{"identifier", letter}});
        choice.append_child(pugi::node_pcdata).set_value(item.choices[c].c_str());
        // The explanations may be fewer than the choices, and a blank one adds no feedback
        // element.
        if (c < item.explanations.size() && !item.explanations[c].empty()) {
            pugi::xml_node feedback = element(choice, "qti-feedback-inline",
                                              {{"outcome-identifier", "FEEDBACK"},
                                               {"identifier", letter},
                                               {"show-hide", "show"}});
            // The feedback sits inside the choice, after its text, so it appears beside the choice
            // it explains.
            appendLines(feedback, item.explanations[c]);
        }
    }
    // Score by the correct response, and FEEDBACK names the choice taken,
    // which shows that choice's inline feedback.
    pugi::xml_node processing = element(root, "qti-response-processing");
    pugi::xml_node condition = element(processing, "qti-response-condition");
    pugi::xml_node when = element(condition, "qti-response-if");
    // The match holds when the candidate's response equals the declared correct response. With key
    // A and answer B it fails, and the else branch sets SCORE to 0.
    pugi::xml_node match = element(when, "qti-match");
    element(match, "qti-variable", {{"identifier", "RESPONSE"}});
    element(match, "qti-correct", {{"identifier", "RESPONSE"}});
    element(element(when, "qti-set-outcome-value", {{"identifier", "SCORE"}}), "qti-base-value",
            {{"base-type", "float"}})
        .text()
        .set("1");
    element(element(element(condition, "qti-response-else"), "qti-set-outcome-value",
                    {{"identifier", "SCORE"}}),
            "qti-base-value", {{"base-type", "float"}})
        .text()
        .set("0");
    // Placed outside the condition, so it runs after a right answer as well as a wrong one: answer
    // B sets FEEDBACK to "B" either way.
    element(element(processing, "qti-set-outcome-value", {{"identifier", "FEEDBACK"}}),
            "qti-variable", {{"identifier", "RESPONSE"}});
    return save(doc);
}

// Material is written as preformatted text whatever its layout, without the isLaidOut test that
// stems go through. Its identifier is formed as in the item's stimulus reference and in the
// manifest, so that all three name the same thing.
std::string stimulusXml(const ImportedMaterial& material) {
    pugi::xml_document doc;
    pugi::xml_node root = element(doc, "qti-assessment-stimulus",
                                  {{"xmlns", kQtiNamespace},
                                   {"identifier", qtiIdentifier(material.id)},
                                   {"title", proctor::info_code::kindName(material.kind)}});
    std::string text;
    for (size_t i = 0; i < material.lines.size(); ++i) text += (i ? "\n" : "") + material.lines[i];
    element(root, "qti-stimulus-body")
        .append_child("pre")
        .append_child(pugi::node_pcdata)
        .set_value(text.c_str());
    return save(doc);
}

}  // namespace

// An identifier may not begin with a digit, "-" or ".", nor be empty, so such a result gets "_" in
// front: "2.1 Loops" becomes "_2.1_Loops", and an empty text becomes "_".
std::string qtiIdentifier(const std::string& text) {
    std::string out;
    // Taken as unsigned because isalnum is undefined for negative values, which bytes past 127 can
    // be as plain char. The loop works on bytes, so a letter of several UTF-8 bytes is not handled
    // as one character.
    for (unsigned char c : text) {
        out += std::isalnum(c) || c == '-' || c == '.' ? static_cast<char>(c) : '_';
    }
    if (out.empty() || std::isdigit(static_cast<unsigned char>(out[0])) || out[0] == '-' ||
        out[0] == '.') {
        out = "_" + out;
    }
    return out;
}

// The test document and the manifest grow side by side in one pass over the items, while each
// finished item goes into the map. An item's id ties the three together: it is the item's own
// identifier, the test's reference and the manifest's resource.
std::map<std::string, std::string> qtiPackageFiles(const ImportLog& test) {
    std::map<std::string, std::string> files;
    pugi::xml_document testDoc;
    pugi::xml_node testRoot = element(testDoc, "qti-assessment-test",
                                      {{"xmlns", kQtiNamespace},
                                       {"identifier", "TEST"},
                                       {"title", test.title.empty() ? "Test" : test.title}});
    pugi::xml_node part = element(testRoot, "qti-test-part",
                                  {{"identifier", "PART-1"},
                                   {"navigation-mode", "linear"},
                                   {"submission-mode", "individual"}});
    pugi::xml_document manifest;
    pugi::xml_node manifestRoot =
        element(manifest, "manifest", {{"xmlns", kCpNamespace}, {"identifier", "MANIFEST"}});
    pugi::xml_node metadata = element(manifestRoot, "metadata");
    element(metadata, "schema").text().set("QTI Package");
    element(metadata, "schemaversion").text().set("3.0.0");
    // Content packaging requires this element even when it is empty.
    element(manifestRoot, "organizations");
    pugi::xml_node resources = element(manifestRoot, "resources");
    pugi::xml_node testResource =
        element(resources, "resource",
                {{"identifier", "TEST"}, {"type", "imsqti_test_xmlv3p0"}, {"href", "test.xml"}});
    // The file entry comes before the dependencies that the loop adds to this resource, as the
    // packaging schema orders them.
    element(testResource, "file", {{"href", "test.xml"}});

    // Sections are numbered by the first appearance of their title. The other two maps go by that
    // number: the section's node and how many questions it has so far.
    std::map<std::string, int> sectionNumber;
    std::map<int, pugi::xml_node> sections;
    std::map<int, int> counts;
    for (const ImportedItem& item : test.items) {
        // The size is read before the insertion, so the first title gets 0 + 1. A title already
        // present keeps its number and fresh is false. Titles Loops, Arrays, Loops give sections
        // 1, 2, 1 and the ids S1-Q1, S2-Q1, S1-Q2, so items of one section need not be adjacent.
        const auto [at, fresh] =
            sectionNumber.emplace(item.section, static_cast<int>(sectionNumber.size()) + 1);
        const int s = at->second;
        if (fresh) {
            sections[s] = element(
                part, "qti-assessment-section",
                {{"identifier", "S" + std::to_string(s)},
                 {"title", item.section.empty() ? "Section " + std::to_string(s) : item.section},
                 {"visible", "true"}});
        }
        // A section's count starts at zero when first looked up, so its questions run from Q1.
        const std::string id = "S" + std::to_string(s) + "-Q" + std::to_string(++counts[s]);
        const std::string href = "items/" + id + ".xml";
        // test.xml lies at the root of the package, so the path inside the package serves as the
        // reference unchanged.
        pugi::xml_node ref =
            element(sections[s], "qti-assessment-item-ref", {{"identifier", id}, {"href", href}});
        if (!item.category.empty())
            ref.append_attribute("category") = qtiIdentifier(item.category).c_str();
        files[href] = itemXml(item, id, test);
        element(testResource, "dependency", {{"identifierref", id}});
        pugi::xml_node resource =
            element(resources, "resource",
                    {{"identifier", id}, {"type", "imsqti_item_xmlv3p0"}, {"href", href}});
        if (!item.category.empty()) {
            // The topic's own name: a category attribute holds identifiers only.
            pugi::xml_node lom =
                element(element(resource, "metadata"), "lom", {{"xmlns", kLomNamespace}});
            element(element(element(element(element(lom, "classification"), "taxonPath"), "taxon"),
                            "entry"),
                    "string")
                .text()
                .set(item.category.c_str());
        }
        // Within a resource the order is metadata, file, dependency, so this stays between the
        // topic above and the material below.
        element(resource, "file", {{"href", href}});
        if (!item.materialId.empty()) {
            element(resource, "dependency", {{"identifierref", qtiIdentifier(item.materialId)}});
        }
    }
    // Each material is packed and listed, whether or not an item refers to it.
    for (const ImportedMaterial& material : test.materials) {
        const std::string href = stimulusPath(material.id);
        files[href] = stimulusXml(material);
        pugi::xml_node resource = element(resources, "resource",
                                          {{"identifier", qtiIdentifier(material.id)},
                                           {"type", "imsqti_stimulus_xmlv3p0"},
                                           {"href", href}});
        element(resource, "file", {{"href", href}});
    }
    // Saved last, since the loops above append to both documents until they end.
    files["test.xml"] = save(testDoc);
    files["imsmanifest.xml"] = save(manifest);
    return files;
}

namespace {

// The package built in memory: it then reaches the disk as every file the
// tool writes does.
std::string zipArchive(const std::map<std::string, std::string>& files, const std::string& path) {
    const ZipLibrary& zip = zipLibrary();
    zip_error_t error;
    zip.error_init(&error);
    // An empty buffer that libzip allocates and enlarges itself as the archive is written into it.
    zip_source_t* buffer = zip.source_buffer_create(nullptr, 0, 0, &error);
    if (buffer == nullptr) throw std::runtime_error(path + ": cannot write");
    // Kept past zip_close, which leaves the archive in it.
    zip.source_keep(buffer);
    // Once open, the archive owns one reference to the buffer. The one kept above stays with this
    // function, which must free it on every later path.
    zip_t* archive = zip.open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        zip.source_free(buffer);
        throw std::runtime_error(path + ": cannot write");
    }
    // The manifest first, as readers of packages look for it there.
    std::vector<std::string> order = {"imsmanifest.xml"};
    // The rest follow in the map's order, sorted by name.
    for (const auto& [name, bytes] : files) {
        if (name != "imsmanifest.xml") order.push_back(name);
    }
    for (const std::string& name : order) {
        // A reference into the map, not a copy: libzip is given only the pointer (the final 0
        // tells it not to free the data), and a copy would be gone before the archive is closed.
        const std::string& bytes = files.at(name);
        zip_source_t* source = zip.source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (source == nullptr ||
            zip.file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // Adding an entry takes over its source only on success, so after a failure the source
            // is still to be freed here.
            if (source != nullptr) zip.source_free(source);
            zip.discard(archive);
            zip.source_free(buffer);
            throw std::runtime_error(path + ": cannot write " + name);
        }
    }
    // The entries' buffers stay alive until here: zip_close reads them.
    if (zip.close(archive) != 0) {
        // A failed close leaves the archive open, so it has to be discarded before the buffer's
        // last reference goes.
        zip.discard(archive);
        zip.source_free(buffer);
        throw std::runtime_error(path + ": cannot write");
    }
    std::string bytes;
    zip_stat_t stat;
    zip.stat_init(&stat);
    // The flag says whether libzip filled in the size at all. The source is opened only once the
    // size is known, so a true result also means that it must be closed.
    const bool read = zip.source_stat(buffer, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
                      zip.source_open(buffer) == 0;
    if (read) {
        bytes.resize(static_cast<size_t>(stat.size));
        const zip_int64_t got = zip.source_read(buffer, bytes.data(), stat.size);
        zip.source_close(buffer);
        // A short read empties the result, which then ends in the same error as a failed one.
        if (got != static_cast<zip_int64_t>(stat.size)) bytes.clear();
    }
    // Freed before the check, so the throw and the return both leave nothing behind.
    zip.source_free(buffer);
    if (!read || bytes.empty()) throw std::runtime_error(path + ": cannot write");
    return bytes;
}

}  // namespace

// The archive is complete in memory before writeDosFile is called, so a failure to build it leaves
// a file already at the path as it was. zipArchive uses the path only in its error messages.
void writeQtiPackage(const ImportLog& test, const std::string& path) {
    writeDosFile(path, zipArchive(qtiPackageFiles(test), path));
}

}  // namespace itembank
