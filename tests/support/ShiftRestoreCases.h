#pragma once

#include <string>
#include <vector>

namespace lumeno::test
{
/** A state saved in one pitch-shift mode, with the link on or off, restored into an
    instance in a mode of its own (linked, with other shifts): while audio runs (a snapshot,
    a host's compare) or before (a session). */
struct ShiftRestoreCase
{
    int currentMode, savedMode;
    bool savedLinked, whileRunning;
};

/** Every current mode against every saved mode, linked and not, both ways of restoring. */
inline std::vector<ShiftRestoreCase> everyShiftRestore()
{
    std::vector<ShiftRestoreCase> cases;

    for (const auto running : { false, true })
        for (int current = 0; current < 3; ++current)
            for (int saved = 0; saved < 3; ++saved)
                for (const auto linked : { true, false })
                    cases.push_back ({ current, saved, linked, running });

    return cases;
}

inline std::string nameOf (const ShiftRestoreCase& c)
{
    const char* const modes[] { "LowLatency", "HighQuality", "Realtime" };
    return std::string (c.whileRunning ? "Running" : "Session") + modes[c.currentMode] + "Restores" + modes[c.savedMode]
           + (c.savedLinked ? "Linked" : "Unlinked");
}
} // namespace lumeno::test
