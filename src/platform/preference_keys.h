#pragma once

#include <string_view>

namespace flagtable {

// A preferences key with its kind (the type parameter) and the default that
// most readers pass; a reader with a different default passes its own.
template <class T>
struct PrefKey {
    std::string_view name;
    T fallback;
};

using IntPrefKey = PrefKey<int>;
using FloatPrefKey = PrefKey<float>;
using StringPrefKey = PrefKey<std::string_view>;

// Every key the app stores. Booleans are integers: 1 on, 0 off.
namespace prefkeys {
inline constexpr IntPrefKey useEurope{"useEurope", 0};
inline constexpr IntPrefKey useAsia{"useAsia", 0};
inline constexpr IntPrefKey useAfrica{"useAfrica", 0};
inline constexpr IntPrefKey useSouthAmerica{"useSouthAmerica", 0};
inline constexpr IntPrefKey useNorthAmerica{"useNorthAmerica", 0};
inline constexpr IntPrefKey useOceania{"useOceania", 0};
inline constexpr IntPrefKey useCountry{"useCountry", 0};
inline constexpr IntPrefKey useCapital{"useCapital", 0};
inline constexpr IntPrefKey useRotation{"useRotation", 0};
inline constexpr IntPrefKey playerAmount{"PlayerAmount", 0};
inline constexpr IntPrefKey miniGame{"MiniGame", 0};
inline constexpr StringPrefKey savedLanguage{"savedLanguage", "English"};
inline constexpr IntPrefKey showInfo{"showInfo", 1};
inline constexpr StringPrefKey lastScene{"lastScene", ""};
inline constexpr FloatPrefKey volumeSFX{"volumeSFX", 1.0f};
inline constexpr FloatPrefKey volumeMusicLoopAndStart{"volumeMusicLoopAndStart", 0.8f};
inline constexpr FloatPrefKey volumeMusicRound{"volumeMusicRound", 0.5f};

// The continent keys in the fixed continent order.
inline constexpr IntPrefKey continents[] = {useEurope,       useAsia,         useAfrica,
                                            useSouthAmerica, useNorthAmerica, useOceania};
}  // namespace prefkeys

}  // namespace flagtable
