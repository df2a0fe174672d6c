#pragma once

// How the process allocates memory for pixels.
class LMMemoryPolicy
{
public:
    // Blocks of kLargeBlock bytes and more come straight from the system and go back to it
    // when freed. Without this, glibc raises its mmap threshold after each large free (up
    // to 32 MB), so that watermark layers and decode buffers made on worker threads stay
    // in those threads' arenas and a batch's memory grows by several layers a thread.
    // Safe to call many times and from any thread; the first call applies it.
    static void apply();

    static constexpr int kLargeBlock = 1024 * 1024;
};
