#pragma once

// Sets exiv2 up once per process, before any thread reads or writes metadata with it: its
// XMP toolkit is initialised (which exiv2 would otherwise do lazily on whichever thread
// comes first) and its messages are muted. Every user of exiv2 calls it first.
void lmSetUpExiv2();
