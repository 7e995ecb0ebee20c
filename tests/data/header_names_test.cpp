// The field names a file's header gives, as R, numpy and hand-written
// files put them there: what titles and the longitude/latitude choice are
// taken from. A z field the header names comes before R's unnamed row
// names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/layout_detect.h"
#include "state/app_state.h"

namespace gridtint {
namespace {

TEST(HeaderNames, AreTheNearestHeaderLinesNamesOfEachField) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> names;
        bool lonLat;
        int z = 3;  // the z field: a named one before R's unnamed row names
    };
    const Case cases[] = {
        // R's write.csv: row names in a first, unnamed field.
        {"R write.csv", "\"\",\"x\",\"y\",\"zinc\"\n\"1\",0,0,1.5\n\"2\",1,0,2\n\"3\",0,1,2.5\n\"4\",1,1,3\n",
         {"", "x", "y", "zinc"}, false, 4},
        // R's write.table: a header one name short of the row-named records.
        {"R write.table", "\"x\" \"y\" \"zinc\"\n\"1\" 0 0 1.5\n\"2\" 1 0 2\n\"3\" 0 1 2.5\n\"4\" 1 1 3\n",
         {"", "x", "y", "zinc"}, false, 4},
        {"R write.csv without row names, units",
         "\"lon\",\"lat\",\"elev (m)\"\n10.5,45.25,120\n11,45.25,130.5\n10.5,45.5,125\n11,45.5,140\n",
         {"lon", "lat", "elev (m)"}, true},
        // numpy savetxt(header=...) writes "# " before the names.
        {"numpy savetxt",
         "# longitude latitude depth\n1.050000000000000000e+01 4.525000000000000000e+01 1.200000000000000000e+02\n"
         "1.100000000000000000e+01 4.525000000000000000e+01 1.305000000000000000e+02\n",
         {"longitude", "latitude", "depth"}, true},
        {"a comment line above the names", "# survey 12\nlon lat elev\n10 45 1\n11 45 2\n10 46 3\n11 46 4\n",
         {"lon", "lat", "elev"}, true},
        {"names of no known role", "a b c\n0 0 1\n1 0 2\n0 1 3\n1 1 4\n", {"a", "b", "c"}, false},
        {"eastings are not longitudes", "easting northing elev\n0 0 1\n1 0 2\n0 1 3\n1 1 4\n",
         {"easting", "northing", "elev"}, false},
        // GMT grd2xyz and GDAL's XYZ export write no header.
        {"no header", "0 0 1\n1 0 2\n0 1 3\n1 1 4\n", {}, false},
        {"a title line of another field count", "Survey of the lake\n0 0 1\n1 0 2\n0 1 3\n1 1 4\n", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DetectedLayout d = detectLayout(c.bytes, true);
        ASSERT_TRUE(d.found) << d.problem;
        EXPECT_EQ(d.fieldNames, c.names);
        EXPECT_EQ(d.lonLat, c.lonLat);
        EXPECT_EQ(d.zColumn, c.z);
    }
}

// Equal scale proposed on longitude and latitude is taken with the
// cosine of the latitude; off, or another kind, it stays as it was.
TEST(HeaderNames, LongitudeAndLatitudeMakeEqualScaleCountTheCosine) {
    const DetectedLayout lonLat = detectLayout("lon lat elev\n10 45 1\n11 45 2\n10 46 3\n11 46 4\n", true);
    const DetectedLayout plain = detectLayout("x y z\n10 45 1\n11 45 2\n10 46 3\n11 46 4\n", true);
    const struct {
        const DetectedLayout* d;
        int before, after;
    } cases[] = {{&lonLat, 1, 2}, {&lonLat, 0, 0}, {&lonLat, 2, 2}, {&plain, 1, 1}};
    for (const auto& c : cases) {
        AppState s;
        s.equalScale = c.before;
        applyDetectedLayout(*c.d, s);
        EXPECT_EQ(s.equalScale, c.after);
    }
}

}  // namespace
}  // namespace gridtint
