// SPDX-License-Identifier: MIT
#include "tools/itembank/shared/zip_library.h"

#include "tools/itembank/shared/loaded_library.h"

namespace itembank {

namespace {

// Fills a table of libzip's functions by symbol name, so that callers reach the library through
// pointers. The work happens on the first call of zipLibrary, and later calls return the same
// table.
ZipLibrary loadZipLibrary() {
    // Static separately from the table: if a lookup below throws, this object is already built,
    // and the next attempt reuses it and repeats only the lookups.
    static const LoadedLibrary library(ITEMBANK_ZIP_SONAME, "reading or writing a zip package");
    ZipLibrary zip{};
    // The fields drop the zip_ prefix but the strings need the full exported name, so the two must
    // be changed together.
    library.load(zip.close, "zip_close");
    library.load(zip.discard, "zip_discard");
    library.load(zip.error_fini, "zip_error_fini");
    library.load(zip.error_init, "zip_error_init");
    library.load(zip.error_init_with_code, "zip_error_init_with_code");
    library.load(zip.error_strerror, "zip_error_strerror");
    library.load(zip.fclose, "zip_fclose");
    library.load(zip.fdopen, "zip_fdopen");
    library.load(zip.file_add, "zip_file_add");
    library.load(zip.fopen_index, "zip_fopen_index");
    library.load(zip.fread, "zip_fread");
    library.load(zip.get_num_entries, "zip_get_num_entries");
    library.load(zip.open_from_source, "zip_open_from_source");
    library.load(zip.source_buffer, "zip_source_buffer");
    library.load(zip.source_buffer_create, "zip_source_buffer_create");
    library.load(zip.source_close, "zip_source_close");
    library.load(zip.source_free, "zip_source_free");
    library.load(zip.source_keep, "zip_source_keep");
    library.load(zip.source_open, "zip_source_open");
    library.load(zip.source_read, "zip_source_read");
    library.load(zip.source_stat, "zip_source_stat");
    library.load(zip.stat_index, "zip_stat_index");
    library.load(zip.stat_init, "zip_stat_init");
    return zip;
}

}  // namespace

// The reference stays valid until the program's statics are destroyed.
const ZipLibrary& zipLibrary() {
    // A failed load throws out of the initialiser, so the next call tries
    // again and says the same.
    static const ZipLibrary zip = loadZipLibrary();
    return zip;
}

}  // namespace itembank
