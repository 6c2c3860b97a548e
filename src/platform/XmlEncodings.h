#pragma once

namespace trasvelo::platform {

// Makes the XML library know every encoding the exchange documents use,
// windows-1252 above all, where it does not know them on its own. Called
// once, before the first parse.
void RegisterXmlEncodings();

}  // namespace trasvelo::platform
