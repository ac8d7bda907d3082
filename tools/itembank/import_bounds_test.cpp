// SPDX-License-Identifier: MIT
#include "tools/itembank/shared/import_bounds.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <list>
#include <sstream>
#include <utility>
#include <vector>

#include "tests/support/test_files.h"
#include "tools/itembank/commands/commands.h"
#include "tools/itembank/formats/qti/qti_reader.h"
#include "tools/itembank/itembank_run_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator hooks (GCC installs no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* pointer);
#endif

namespace itembank {
namespace {

namespace fs = std::filesystem;
using proctor::testing::writeFile;

const std::string kManifest =
    "<manifest><resources><resource type=\"imsqti_item_xmlv3p0\" href=\"item.xml\"/>"
    "</resources></manifest>";
const std::string kItem =
    "<qti-assessment-item identifier=\"i\"><qti-response-declaration identifier=\"R\" "
    "cardinality=\"single\"><qti-correct-response><qti-value>A</qti-value></qti-correct-response>"
    "</qti-response-declaration><qti-item-body><qti-choice-interaction response-identifier=\"R\" "
    "max-choices=\"1\"><qti-simple-choice identifier=\"A\">yes</qti-simple-choice>"
    "<qti-simple-choice identifier=\"B\">no</qti-simple-choice></qti-choice-interaction>"
    "</qti-item-body></qti-assessment-item>";

// A package of the named entries, deflated: megabytes of zeros make a
// file of kilobytes.
std::string writeZip(const std::string& path,
                     const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    }
    EXPECT_EQ(zip_close(archive), 0);
    return path;
}

std::string refusal(const std::string& file) {
    ImportLog log;
    try {
        readQti(file, log);
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(log.items.empty() && log.skips.empty()) << "a refused file left its items";
        return e.what();
    }
    ADD_FAILURE() << file << " was not refused";
    return "";
}

TEST(ImportBounds, AZipPastABoundIsRefusedNamingTheEntryAndNothingIsWritten) {
    const std::string dir = proctor::testing::makeTempDir(false);
    const std::string past(kMostFileBytes + 1, ' ');
    const std::string most(kMostFileBytes, ' ');
    const std::string zip =
        writeZip(dir + "/big.zip",
                 {{"imsmanifest.xml", kManifest}, {"item.xml", kItem}, {"media/huge.xml", past}});
    std::ostringstream out, err;
    EXPECT_EQ(runItembank({"import", zip, "-o", dir + "/src"}, out, err), 1);
    EXPECT_EQ(err.str(), zip +
                             ": media/huge.xml: unpacks to more than 16 MiB; an entry of a "
                             "package holds at most that\n0 items imported, 0 skipped\n");
    EXPECT_FALSE(fs::exists(dir + "/src"));

    // Entries each within their bound, but 5 x 16 MiB in all.
    std::vector<std::pair<std::string, std::string>> many = {{"imsmanifest.xml", kManifest},
                                                             {"item.xml", kItem}};
    for (int i = 0; i < 5; ++i) many.emplace_back("filler" + std::to_string(i), most);
    EXPECT_EQ(refusal(writeZip(dir + "/many.zip", many)),
              dir + "/many.zip: unpacks to more than 64 MiB; a package holds at most that in all");

    // Right at the bound is read.
    ImportLog log;
    readQti(writeZip(dir + "/at.zip",
                     {{"imsmanifest.xml", kManifest}, {"item.xml", kItem}, {"most", most}}),
            log);
    EXPECT_EQ(log.items.size(), 1u);
}

// The sizes in a zip's headers are the sender's word. An entry that says
// it holds 1 KiB is still counted as it unpacks.
TEST(ImportBounds, AZipThatUnderstatesAnEntrysSizeIsStillBounded) {
    const std::string dir = proctor::testing::makeTempDir(false);
    std::string bytes = proctor::testing::readFile(
        writeZip(dir + "/honest.zip",
                 {{"imsmanifest.xml", kManifest}, {"big", std::string(kMostFileBytes + 1, ' ')}}));
    // Uncompressed size: offset 22 of a local header, 24 of a central one.
    const auto understate = [&](const std::string& signature, size_t offset) {
        for (size_t at = bytes.find(signature); at != std::string::npos;
             at = bytes.find(signature, at + 1)) {
            if (bytes.compare(at + 30, 3, "big") == 0 || bytes.compare(at + 46, 3, "big") == 0) {
                bytes.replace(at + offset, 4, std::string("\x00\x04\x00\x00", 4));
            }
        }
    };
    understate(std::string("PK\x03\x04", 4), 22);
    understate(std::string("PK\x01\x02", 4), 24);
    writeFile(dir + "/lying.zip", bytes);
    EXPECT_EQ(refusal(dir + "/lying.zip"),
              dir +
                  "/lying.zip: big: unpacks to more than 16 MiB; an entry of a package holds at "
                  "most that");
}

TEST(ImportBounds, AFilePastTheBoundIsRefusedBeforeItIsRead) {
    const std::string dir = proctor::testing::makeTempDir(false);
    // Sparse: the test writes no 16 MiB.
    for (const char* name : {"/huge.xml", "/huge.gift", "/stimulus.xml"}) {
        writeFile(dir + name, "<");
        fs::resize_file(dir + name, kMostFileBytes + 1);
    }
    EXPECT_EQ(refusal(dir + "/huge.xml"),
              dir + "/huge.xml: more than 16 MiB; an imported file holds at most that");
    std::ostringstream out, err;
    EXPECT_EQ(runItembank({"import", dir + "/huge.gift", "-o", dir + "/src"}, out, err), 1);
    EXPECT_EQ(err.str(), dir +
                             "/huge.gift: more than 16 MiB; an imported file holds at most "
                             "that\n0 items imported, 0 skipped\n");
    // A reference past the bound refuses its item's file, not only the
    // stimulus: the package is not what it claims.
    std::string item = kItem;
    item.insert(item.find("<qti-item-body>"),
                "<qti-assessment-stimulus-ref identifier=\"s\" href=\"stimulus.xml\"/>");
    writeFile(dir + "/item.xml", item);
    EXPECT_EQ(refusal(dir + "/item.xml"),
              dir + "/stimulus.xml: more than 16 MiB; an imported file holds at most that");
}

// A test that names one item again and again would multiply its text:
// references read past their bound refuse the package, and what it gave
// so far goes with it.
TEST(ImportBounds, AnItemReferredToAgainAndAgainIsBounded) {
    const std::string dir = proctor::testing::makeTempDir(false);
    std::string item = kItem;
    item.insert(item.find("<qti-item-body>"),
                "<!--" + std::string(kMostFileBytes - 4096, '-') + "-->");
    writeFile(dir + "/item.xml", item);
    std::string test = "<qti-assessment-test><qti-test-part><qti-assessment-section title=\"s\">";
    for (size_t i = 0; i <= kMostBytesRead / item.size(); ++i) {
        test += "<qti-assessment-item-ref href=\"item.xml\"/>";
    }
    test += "</qti-assessment-section></qti-test-part></qti-assessment-test>";
    writeFile(dir + "/test.xml", test);
    EXPECT_EQ(refusal(dir + "/test.xml"),
              dir +
                  "/test.xml: its files are read more than 256 MiB in all (the same files "
                  "referred to again and again)");
    // Twice is read.
    writeFile(dir + "/once.xml",
              "<qti-assessment-test><qti-test-part><qti-assessment-section title=\"s\">"
              "<qti-assessment-item-ref href=\"item.xml\"/><qti-assessment-item-ref "
              "href=\"item.xml\"/></qti-assessment-section></qti-test-part></qti-assessment-test>");
    ImportLog log;
    readQti(dir + "/once.xml", log);
    EXPECT_EQ(log.items.size(), 2u);
}

// The readers walk documents recursively: a document nested deeper than a
// real one is refused as it is found, not followed to the end of the stack.
TEST(ImportBounds, DeepNestingIsRefusedNotFollowed) {
    const std::string dir = proctor::testing::makeTempDir(false);
    const int depth = 200000;
    std::string open, close;
    for (int i = 0; i < depth; ++i) open += "<div>", close += "</div>";
    std::string item = kItem;
    item.insert(item.find("</qti-item-body>"), open + close);
    writeFile(dir + "/deep.xml", item);
    EXPECT_EQ(refusal(dir + "/deep.xml"), dir + "/deep.xml: elements nested deeper than 256");
}

// A file of a million tiny questions is refused at the first item past the
// bound, as it is read; nothing is written and no count of items
// "imported" is given for what was not.
TEST(ImportBounds, TheItemBoundIsMetAsTheItemsAreRead) {
    const std::string dir = proctor::testing::makeTempDir(false);
    std::string many;
    for (size_t i = 1; i <= kMostImportedItems + 1; ++i)
        many += "Q" + std::to_string(i) + "? {=a ~b}\n\n";
    writeFile(dir + "/many.gift", many);
    ToolRun run = itembank({"import", dir + "/many.gift", "-o", dir + "/out"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, dir +
                           "/many.gift:9001: more than 4500 items; an import takes at most "
                           "that (ten tests of 450)\n");
    EXPECT_FALSE(fs::exists(dir + "/out"));
    // Within the bound, a folder that cannot be written gives its reason
    // and no count either.
    many.resize(many.rfind("Q4501?"));
    writeFile(dir + "/many.gift", many);
    run = itembank({"import", dir + "/many.gift", "-o", dir + "/out"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.find("imported"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir + "/out"));
}

#if defined(__SANITIZE_ADDRESS__)
std::atomic<bool> gCounting{false};
std::atomic<size_t> gLive{0};
std::atomic<size_t> gPeak{0};

void onMalloc(const volatile void*, size_t size) {
    if (!gCounting) return;
    const size_t now = gLive += size;
    size_t peak = gPeak;
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
}

void onFree(const volatile void* pointer) {
    if (!gCounting) return;
    const size_t size = __sanitizer_get_allocated_size(pointer);
    size_t live = gLive;
    while (!gLive.compare_exchange_weak(live, live - std::min(live, size))) {
    }
}

// The most heap `action` held at once, beyond what was held before it.
size_t peakHeapOf(const std::function<void()>& action) {
    static const int installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
    EXPECT_NE(installed, 0);
    gLive = 0;
    gPeak = 0;
    gCounting = true;
    action();
    gCounting = false;
    return gPeak;
}
#else
// Without the sanitizer's hooks: the peak resident size of a child that
// runs `action`, the test program's own pages included.
size_t peakHeapOf(const std::function<void()>& action) {
    const pid_t child = fork();
    if (child == 0) {
        action();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return static_cast<size_t>(usage.ru_maxrss) * 1024;
}
#endif

// Every input within the byte bounds is read, laid out and packed (or
// refused) within 64 MiB: one unbroken word of 15 MiB in each format, a
// file of tiny questions, a document of tiny elements, a package that
// unpacks to 60 MiB.
TEST(ImportBounds, MemoryStaysUnder64MiBForAnyInputWithinTheByteBounds) {
    const std::string dir = proctor::testing::makeTempDir(false);
    const std::string word(size_t{15} << 20, 'a');
    std::string tinyQuestions;
    for (int i = 0; tinyQuestions.size() < (size_t{15} << 20); ++i)
        tinyQuestions += "Q" + std::to_string(i) + "? {=a ~b}\n\n";
    std::string tinyElements;
    for (size_t i = 0; i < kMostXmlMarkup - 100; ++i) tinyElements += "<b/>";
    std::string wordItem = kItem, elementsItem = kItem;
    wordItem.replace(wordItem.find(">yes<") + 1, 3, word);
    elementsItem.replace(elementsItem.find(">yes<") + 1, 3, tinyElements + "yes");
    const std::pair<const char*, const std::string*> inputs[] = {
        {"/word.gift", nullptr},        {"/word.aiken", nullptr},         {"/word.xml", &wordItem},
        {"/tiny.gift", &tinyQuestions}, {"/elements.xml", &elementsItem}, {"/full.zip", nullptr},
    };
    std::vector<std::pair<std::string, std::string>> entries = {{"imsmanifest.xml", kManifest},
                                                                {"item.xml", kItem}};
    for (int i = 0; i < 4; ++i) entries.emplace_back("filler" + std::to_string(i), word);
    writeZip(dir + "/full.zip", entries);
    writeFile(dir + "/word.gift", "Which? {=" + word + " ~b}\n");
    writeFile(dir + "/word.aiken", "Which?\nA. " + word + "\nB. b\nANSWER: A\n");
    for (const auto& [name, bytes] : inputs) {
        if (bytes != nullptr) writeFile(dir + name, *bytes);
        ASSERT_LE(fs::file_size(dir + name), kMostFileBytes) << name;
        const std::string out = dir + name + ".out";
        const size_t peak = peakHeapOf([&] { itembank({"import", dir + name, "-o", out}); });
        EXPECT_LT(peak, size_t{64} << 20) << name << ": " << (peak >> 20) << " MiB";
    }
}

}  // namespace
}  // namespace itembank
