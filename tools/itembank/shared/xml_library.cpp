// SPDX-License-Identifier: MIT
#include "tools/itembank/shared/xml_library.h"

#include "tools/itembank/shared/loaded_library.h"

namespace itembank {

namespace {

// Looks up the libxml2 calls by symbol name and hands them out as one table of pointers, filled on
// first use.
XmlLibrary loadXmlLibrary() {
    static const LoadedLibrary library(ITEMBANK_XML_SONAME, "reading HTML text");
    XmlLibrary xml{};
    library.load(xml.readHtml, "htmlReadMemory");
    library.load(xml.rootElement, "xmlDocGetRootElement");
    library.load(xml.freeDoc, "xmlFreeDoc");
    library.load(xml.getProp, "xmlGetProp");
    library.load(xml.strcasecmp, "xmlStrcasecmp");
    // The symbol is the address of a pointer variable, so it is read through once to get the
    // function.
    xml.free = *static_cast<xmlFreeFunc*>(library.symbol("xmlFree"));
    return xml;
}

}  // namespace

const XmlLibrary& xmlLibrary() {
    static const XmlLibrary xml = loadXmlLibrary();
    return xml;
}

}  // namespace itembank
