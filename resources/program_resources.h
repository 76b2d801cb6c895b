// The program's resources, registered with the device before anything else
// runs, as the resource section of a handheld executable would hold them.
#pragma once

void RegisterProgramResources();
