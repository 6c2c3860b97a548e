#include "platform/XmlEncodings.h"

namespace trasvelo::platform {

// The system's libxml2 converts through iconv, which knows them all.
void RegisterXmlEncodings() {}

}  // namespace trasvelo::platform
