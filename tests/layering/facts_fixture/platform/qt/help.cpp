// The help file is "tresk.hlp" (a comment may name it).
const char* const kHelpFile = "tresk.hlp";
const char* const kOwn = "plimora-frame"; // a name of its own
const char* const kLine = "quenva: %s\n";
std::string Folder(const std::string& c) { return c + "/plimora"; }
