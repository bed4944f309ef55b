#pragma once

namespace ziruded {

// Loads fontconfig's configuration and font caches, as the first font asked for would. It reads
// the environment (HOME, XDG_*, FONTCONFIG_*) without a lock: no other thread may write it
// meanwhile, and Qt does while QApplication is built.
void loadFontConfig();

}  // namespace ziruded
