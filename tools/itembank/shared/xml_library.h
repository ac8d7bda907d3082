// SPDX-License-Identifier: MIT
#pragma once
// The calls of libxml2 that HTML text makes, loaded with the library (and
// the ICU it pulls in) the first time one is needed.

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

namespace itembank {

struct XmlLibrary {
    decltype(&::htmlReadMemory) readHtml;
    decltype(&::xmlDocGetRootElement) rootElement;
    decltype(&::xmlFreeDoc) freeDoc;
    decltype(&::xmlGetProp) getProp;
    decltype(&::xmlStrcasecmp) strcasecmp;
    // The library's own deallocator, a variable it exports.
    xmlFreeFunc free;
};

// Loaded once a run; throws MissingLibrary when libxml2 is not installed.
const XmlLibrary& xmlLibrary();

}  // namespace itembank
