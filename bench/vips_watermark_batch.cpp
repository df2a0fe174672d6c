// The save benchmark's batch done by vips in one process: each photo decoded, given the
// same five watermarks as bench_save's batch (three white text lines at 80 % alpha over a
// blurred black shadow at a third, two copies of the PNG picture at 70 % opacity, each scaled and
// rotated into its rectangle), encoded as JPEG at quality 92 with 4:2:0 chroma and its data
// synced before it counts as written. vips draws text with Pango and composites in float,
// its own way, each mark over the part of the photo it covers; the layers, sizes and
// positions are those of bench_save.
//   vips_watermark_batch <photos at a time> <picture.png> <output folder> <photo.jpg>...
// One photo at a time, each photo's pipeline runs on vips's thread pool; with more, that
// many threads each run whole photos, every pipeline on a share of vips's threads.

#include <vips/vips.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Layer {
    VipsImage *rgba;
    int x;
    int y;
};

struct Mark {
    const char *text; // nullptr: the picture
    double x, y, width, height; // photo space, y up
    double degree;
};

constexpr Mark kMarks[] = {
    {"© Lumora 2024", 340, 3200, 2400, 420, 15},
    {"Tessivo Photography", 2840, 1800, 2400, 420, -20},
    {"All rights reserved", 1240, 380, 2400, 420, 0},
    {nullptr, 4600, 3100, 900, 600, -10},
    {nullptr, 400, 1000, 600, 400, 25},
};
constexpr double kTextAlpha = 204.0 / 255.0;
constexpr double kShadowAlpha = 1.0 / 3.0;
constexpr double kShadowSigma = 4.0; // a blur radius of 8
constexpr int kShadowOffset = 6;
constexpr double kPictureOpacity = 0.7;

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "vips_watermark_batch: %s: %s\n", what.c_str(), vips_error_buffer());
    std::exit(1);
}

// All images made while building one photo's pipeline, released together.
class Pool {
public:
    ~Pool()
    {
        for (VipsImage *image : m_images)
            g_object_unref(image);
    }
    // Runs one vips operation writing its result through the pointer it is given.
    template <typename Operation>
    VipsImage *make(const char *what, Operation operation)
    {
        VipsImage *image = nullptr;
        if (operation(&image) != 0)
            fail(what);
        m_images.push_back(image);
        return image;
    }

private:
    std::vector<VipsImage *> m_images;
};

// A constant colour of `bands` bands over the size of mask, joined with mask * alpha.
VipsImage *coloured(Pool &pool, VipsImage *mask, double value, double alpha)
{
    VipsImage *black = pool.make("black", [&](VipsImage **out) {
        return vips_black(out, mask->Xsize, mask->Ysize, "bands", 3, nullptr);
    });
    VipsImage *colour = pool.make("colour", [&](VipsImage **out) {
        return vips_linear1(black, out, 1.0, value, "uchar", TRUE, nullptr);
    });
    VipsImage *scaled = pool.make("alpha", [&](VipsImage **out) {
        return vips_linear1(mask, out, alpha, 0.0, "uchar", TRUE, nullptr);
    });
    VipsImage *joined = pool.make("bandjoin", [&](VipsImage **out) { return vips_bandjoin2(colour, scaled, out, nullptr); });
    return pool.make("srgb", [&](VipsImage **out) {
        return vips_copy(joined, out, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
    });
}

VipsImage *rotated(Pool &pool, VipsImage *in, double degree)
{
    if (degree == 0)
        return in;
    // The photo's y-up angle, in the image's y-down space.
    return pool.make("rotate", [&](VipsImage **out) { return vips_rotate(in, out, -degree, nullptr); });
}

// Centred on the mark's rectangle, converted to the image's y-down space.
Layer placed(VipsImage *rgba, const Mark &mark, int photoHeight)
{
    const double cx = mark.x + mark.width / 2;
    const double cy = photoHeight - (mark.y + mark.height / 2);
    return {rgba, int(cx - rgba->Xsize / 2.0), int(cy - rgba->Ysize / 2.0)};
}

void addText(Pool &pool, std::vector<Layer> &layers, const Mark &mark, int photoHeight)
{
    VipsImage *glyphs = pool.make("text", [&](VipsImage **out) {
        return vips_text(out, mark.text, "font", "DejaVu Sans 200", "dpi", 72, "width", int(mark.width), nullptr);
    });
    // Room for the shadow's blur and offset around the glyphs.
    const int margin = int(3 * kShadowSigma) + kShadowOffset;
    VipsImage *mask = pool.make("embed", [&](VipsImage **out) {
        return vips_embed(glyphs, out, margin, margin, glyphs->Xsize + 2 * margin, glyphs->Ysize + 2 * margin,
                          nullptr);
    });
    VipsImage *soft = pool.make("blur", [&](VipsImage **out) { return vips_gaussblur(mask, out, kShadowSigma, nullptr); });
    VipsImage *blurred = pool.make("cast", [&](VipsImage **out) { return vips_cast_uchar(soft, out, nullptr); });
    VipsImage *shadow = rotated(pool, coloured(pool, blurred, 0, kShadowAlpha), mark.degree);
    VipsImage *text = rotated(pool, coloured(pool, mask, 255, kTextAlpha), mark.degree);
    Layer shadowLayer = placed(shadow, mark, photoHeight);
    shadowLayer.x += kShadowOffset;
    shadowLayer.y += kShadowOffset;
    layers.push_back(shadowLayer);
    layers.push_back(placed(text, mark, photoHeight));
}

void addPicture(Pool &pool, std::vector<Layer> &layers, VipsImage *picture, const Mark &mark, int photoHeight)
{
    VipsImage *sized = pool.make("resize", [&](VipsImage **out) {
        return vips_resize(picture, out, mark.width / picture->Xsize, "vscale", mark.height / picture->Ysize, nullptr);
    });
    const double factors[] = {1, 1, 1, kPictureOpacity};
    const double zeros[] = {0, 0, 0, 0};
    VipsImage *faded = pool.make("opacity", [&](VipsImage **out) {
        return vips_linear(sized, out, factors, zeros, 4, "uchar", TRUE, nullptr);
    });
    layers.push_back(placed(rotated(pool, faded, mark.degree), mark, photoHeight));
}

void dataSync(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::fdatasync(fd) != 0)
        fail("sync " + path);
    ::close(fd);
}

// The layers composited over the part of base they cover alone, and that part put back: vips
// composites in float, so the photo's other pixels pass through untouched.
VipsImage *stamped(Pool &pool, VipsImage *base, const std::vector<Layer> &layers)
{
    int left = base->Xsize, top = base->Ysize, right = 0, bottom = 0;
    for (const Layer &layer : layers) {
        left = std::min(left, layer.x);
        top = std::min(top, layer.y);
        right = std::max(right, layer.x + layer.rgba->Xsize);
        bottom = std::max(bottom, layer.y + layer.rgba->Ysize);
    }
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, base->Xsize);
    bottom = std::min(bottom, base->Ysize);
    if (right <= left || bottom <= top)
        return base;
    VipsImage *area = pool.make("crop", [&](VipsImage **out) {
        return vips_extract_area(base, out, left, top, right - left, bottom - top, nullptr);
    });
    std::vector<VipsImage *> images{area};
    std::vector<int> xs, ys, modes;
    for (const Layer &layer : layers) {
        images.push_back(layer.rgba);
        xs.push_back(layer.x - left);
        ys.push_back(layer.y - top);
        modes.push_back(VIPS_BLEND_MODE_OVER);
    }
    VipsArrayInt *x = vips_array_int_new(xs.data(), int(xs.size()));
    VipsArrayInt *y = vips_array_int_new(ys.data(), int(ys.size()));
    VipsImage *composed = pool.make("composite", [&](VipsImage **out) {
        return vips_composite(images.data(), out, int(images.size()), modes.data(), "x", x, "y", y, nullptr);
    });
    vips_area_unref(VIPS_AREA(x));
    vips_area_unref(VIPS_AREA(y));
    VipsImage *flat = pool.make("flatten", [&](VipsImage **out) {
        return vips_extract_band(composed, out, 0, "n", 3, nullptr);
    });
    VipsImage *patch = pool.make("cast", [&](VipsImage **out) { return vips_cast_uchar(flat, out, nullptr); });
    return pool.make("insert", [&](VipsImage **out) { return vips_insert(base, patch, out, left, top, nullptr); });
}

void savePhoto(const std::string &photo, VipsImage *picture, const std::string &output)
{
    Pool pool;
    VipsImage *image = pool.make(photo.c_str(), [&](VipsImage **out) {
        return vips_jpegload(photo.c_str(), out, "access", VIPS_ACCESS_RANDOM, nullptr);
    });
    for (const Mark &mark : kMarks) {
        std::vector<Layer> layers;
        if (mark.text)
            addText(pool, layers, mark, image->Ysize);
        else
            addPicture(pool, layers, picture, mark, image->Ysize);
        image = stamped(pool, image, layers);
    }
    if (vips_jpegsave(image, output.c_str(), "Q", 92, "subsample_mode", VIPS_FOREIGN_SUBSAMPLE_ON, nullptr) != 0)
        fail("save " + output);
    dataSync(output);
}

// The cores this process may run on (taskset narrows them).
int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return int(std::thread::hardware_concurrency());
    return CPU_COUNT(&set);
}

std::string outputFor(const std::string &folder, const std::string &photo)
{
    const std::size_t slash = photo.find_last_of('/');
    return folder + "/vips1-" + (slash == std::string::npos ? photo : photo.substr(slash + 1));
}

} // namespace

int main(int argc, char **argv)
{
    if (VIPS_INIT(argv[0]))
        fail("init");
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <photos at a time> <picture.png> <output folder> <photo.jpg>...\n", argv[0]);
        return 2;
    }
    const int jobs = std::max(1, std::atoi(argv[1]));
    VipsImage *picture;
    if (vips_pngload(argv[2], &picture, nullptr) != 0)
        fail(argv[2]);
    if (picture->Bands != 4)
        fail("the picture needs an alpha channel");
    // Photos in parallel each on a full pool of vips threads oversubscribe the cores: on 16
    // cores two threads a pipeline ran 1.9 x faster than the default and 1.1 x than one.
    if (jobs > 1 && !std::getenv("VIPS_CONCURRENCY"))
        vips_concurrency_set(std::max(2, usableCores() / jobs));
    const std::string folder = argv[3];
    const std::vector<std::string> photos(argv + 4, argv + argc);

    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < photos.size(); i = next++)
            savePhoto(photos[i], picture, outputFor(folder, photos[i]));
        vips_thread_shutdown();
    };
    if (jobs == 1) {
        work();
    } else {
        std::vector<std::thread> threads;
        for (int t = 0; t < jobs; ++t)
            threads.emplace_back(work);
        for (std::thread &thread : threads)
            thread.join();
    }
    g_object_unref(picture);
    vips_shutdown();
    return 0;
}
