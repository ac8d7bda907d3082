// SPDX-License-Identifier: MIT
#include "tests/support/report_data.h"

#include <filesystem>

namespace proctor::testing {

// Builds the data directory that the report programs read, and records a run of one of them. The
// fixture's constructor makes and enters a fresh directory and writes PARMS.TXT there; each writer
// then replaces one whole file under DATA, so the last call for a file decides what it holds.
// Numbers go through numberForm, and the lines composed here end in CR LF. runRecorded then drives
// a body on a scripted console and gathers its screens, sounds and outcome.
std::string resultsFileText(const std::vector<CategoryRecord>& records,
                            const std::vector<int>& missed) {
    std::string text;
    for (const auto& [right, total] : records) {
        text += numberForm(right) + "," + numberForm(total) + "\r\n";
    }
    text += "$\r\n";
    for (int item : missed) text += numberForm(item) + "\r\n";
    return text;
}

ReportFixture::ReportFixture(std::vector<std::string> sectionNames, int categoryCount,
                             std::string packageTitle)
    : categoryCount_(categoryCount) {
    // The directory must also become the current one, because PARMS.TXT names its data path
    // relatively, as DATA\.
    const std::string dir = makeTempDir(true);
    dataDir_ = dir + "/DATA";
    std::filesystem::create_directory(dataDir_);
    std::string parms = "Package title\r\n" + packageTitle + "\r\nSections\r\n" +
                        numberForm(static_cast<long>(sectionNames.size())) + "\r\nNames\r\n";
    for (const std::string& name : sectionNames) parms += name + "\r\n";
    parms += "Categories\r\n" + numberForm(categoryCount) + "\r\nData path\r\nDATA\\\r\n";
    writeFile(dir + "/PARMS.TXT", parms);
}

void ReportFixture::writeCategoryNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + "\r\n";
    writeFile(dataDir_ + "/CATNAMES", text);
}

void ReportFixture::writeNumberedCategoryNames() {
    std::vector<std::string> names;
    for (int c = 1; c <= categoryCount_; ++c) names.push_back("Category " + std::to_string(c));
    writeCategoryNames(names);
}

void ReportFixture::writeTestNumber(int number) {
    writeFile(dataDir_ + "/TARGET.TST", numberForm(number) + "\r\n");
}

void ReportFixture::writeSection(int section, const std::vector<CategoryRecord>& records,
                                 const std::vector<int>& missed) {
    writeSectionBytes(section, resultsFileText(records, missed));
}

void ReportFixture::writeSectionBytes(int section, std::string_view bytes) {
    // The suffix is a single digit: section 10 goes to SECTRES.0, and section 11 would replace the
    // file of section 1.
    writeFile(dataDir_ + "/SECTRES." + std::to_string(section % 10), bytes);
}

void ReportFixture::removeSection(int section) {
    // Removing a section that was never written is no error; remove then only returns false.
    std::filesystem::remove(dataDir_ + "/SECTRES." + std::to_string(section % 10));
}

RecordedRun runRecorded(const std::string& program, std::string_view script,
                        const std::function<void(Console&)>& body,
                        const std::function<void(Console&)>& setUp,
                        std::vector<std::string> missing) {
    TestConsole test = makeTestConsole(script, program, std::move(missing));
    RecordedRun run;
    Console* console = test.console.get();
    // The hook refers to the local run and to the console by raw pointer, so both must live for as
    // long as body reads keys.
    test.backend->setKeyHook(
        [&run, console](const ScriptToken&) { run.screens.push_back(console->screen()); });
    if (setUp) setUp(*test);
    run.outcome = runToEnd(*test, body);
    // runToEnd turns a hand-off, end or failure into an outcome, so the final screen can still be
    // read after body has thrown one of them.
    run.last = test->screen();
    run.sounds = test.backend->soundLog();
    return run;
}

int countSounds(const RecordedRun& run, std::string_view sound) {
    int count = 0;
    for (const std::string& s : run.sounds) count += s == sound;
    return count;
}

}  // namespace proctor::testing
