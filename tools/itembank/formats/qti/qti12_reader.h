// SPDX-License-Identifier: MIT
#pragma once
// IMS QTI 1.2 (questestinterop), as Canvas, Blackboard and Respondus
// export it, loose or in an IMS Common Cartridge: single-choice items
// (a render_choice with one answer that scores) with their item and choice
// feedback, an assessment's sections and a Canvas question bank's name as
// the topic. Every other item is skipped with a reason.

#include <string>
#include <vector>

#include "tools/itembank/exchange/imported_item.h"
#include "tools/itembank/shared/xml_load.h"

namespace itembank {

// Reads the questestinterop document `bytes` of `origin`. Throws
// std::runtime_error naming it when it is not XML or not QTI 1.2.
void readQti12(const std::string& origin, const std::string& bytes, ImportLog& log);

// Whether a manifest's resource type is QTI 1.x: "imsqti_xmlv1p2",
// "ims_qtiasiv1p2", Blackboard's "assessment/x-bb-qti-pool" and the like.
bool isQti1ResourceType(const std::string& type);

// Reads the QTI 1.2 of a package: the files its manifest names as QTI 1.x
// resources (Canvas's own export of a quiz in preference to the cartridge's
// copy), else any questestinterop file among `names`, the package's files.
// Returns false when the package holds no QTI 1.2 at all.
bool readQti12Package(const pugi::xml_node& manifest, const std::vector<std::string>& names,
                      const FileReader& read, const std::string& file, ImportLog& log);

}  // namespace itembank
