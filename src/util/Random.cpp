#include "util/Random.h"

#include <chrono>
#include <deque>
#include <mutex>
#include <random>

namespace mirvelo::util {

namespace {

struct Source {
    std::mutex lock;
    std::mt19937_64 engine{static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count())};
    std::uniform_real_distribution<double> uniform{0.0, 1.0};
    std::deque<double> scripted;
};

Source& source()
{
    static Source shared; // made, and so seeded, at the first draw
    return shared;
}

} // namespace

double Random::random()
{
    Source& s = source();
    std::lock_guard guard(s.lock);
    if (!s.scripted.empty()) {
        const double value = s.scripted.front();
        s.scripted.pop_front();
        return value;
    }
    return s.uniform(s.engine);
}

void Random::script(std::vector<double> values)
{
    Source& s = source();
    std::lock_guard guard(s.lock);
    s.scripted.assign(values.begin(), values.end());
}

std::size_t Random::scriptedLeft()
{
    Source& s = source();
    std::lock_guard guard(s.lock);
    return s.scripted.size();
}

void Random::unscript()
{
    script({});
}

} // namespace mirvelo::util
