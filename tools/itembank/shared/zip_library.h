// SPDX-License-Identifier: MIT
#pragma once
// The calls of libzip that packages in and out make, loaded with the
// library the first time one is needed.

#include <zip.h>

namespace itembank {

struct ZipLibrary {
    decltype(&::zip_close) close;
    decltype(&::zip_discard) discard;
    decltype(&::zip_error_fini) error_fini;
    decltype(&::zip_error_init) error_init;
    decltype(&::zip_error_init_with_code) error_init_with_code;
    decltype(&::zip_error_strerror) error_strerror;
    decltype(&::zip_fclose) fclose;
    decltype(&::zip_fdopen) fdopen;
    decltype(&::zip_file_add) file_add;
    decltype(&::zip_fopen_index) fopen_index;
    decltype(&::zip_fread) fread;
    decltype(&::zip_get_num_entries) get_num_entries;
    decltype(&::zip_open_from_source) open_from_source;
    decltype(&::zip_source_buffer) source_buffer;
    decltype(&::zip_source_buffer_create) source_buffer_create;
    decltype(&::zip_source_close) source_close;
    decltype(&::zip_source_free) source_free;
    decltype(&::zip_source_keep) source_keep;
    decltype(&::zip_source_open) source_open;
    decltype(&::zip_source_read) source_read;
    decltype(&::zip_source_stat) source_stat;
    decltype(&::zip_stat_index) stat_index;
    decltype(&::zip_stat_init) stat_init;
};

// Loaded once a run; throws MissingLibrary when libzip is not installed.
const ZipLibrary& zipLibrary();

}  // namespace itembank
