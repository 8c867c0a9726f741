// The part shown when no part file is given: a small milling job of three
// set-ups. examples/sample-part.json is the same text (a unit test keeps the
// two equal).
#include "part_file.h"

const char sample_part_json[] = R"json({
  "program_root": {
    "name": "NC_PROGRAM",
    "members": [
      {
        "name": "PROGRAM_OP10",
        "attributes": [
          { "title": "DESC1", "string": "ОП10 ФРЕЗЕРНАЯ, УСТАНОВ А" },
          { "title": "PROGRAMMER", "string": "Петров И.С." },
          { "title": "CREATED", "time": "2007-05-14 10:30" }
        ],
        "members": [
          {
            "name": "FACE_MILL_TOP",
            "attributes": [
              { "title": "DESC1", "string": "ФРЕЗЕРОВАНИЕ ТОРЦА ФРЕЗА D63" },
              { "title": "TOOL_NUMBER", "integer": 1 },
              { "title": "SPINDLE_RPM", "integer": 1200 },
              { "title": "STOCK_Z", "real": 0.5 }
            ]
          },
          {
            "name": "ROUGH_POCKET",
            "attributes": [
              { "title": "DESC1", "string": "ЧЕРНОВАЯ ОБРАБОТКА КАРМАНА Z-12.0" },
              { "title": "TOOL_NUMBER", "integer": 3 },
              { "title": "TOOL_DIAMETER", "real": 16.0 },
              { "title": "STEPOVER", "real": 9.6 },
              { "title": "MATERIAL", "reference": "AL6061" },
              { "title": "CHECKED", "time": "2007-05-15 08:45" }
            ]
          },
          {
            "name": "FINISH_POCKET_FLOOR",
            "attributes": [
              { "title": "DESC1", "string": "ЧИСТОВАЯ ДНО КАРМАНА" },
              { "title": "TOOL_NUMBER", "integer": 4 }
            ]
          },
          {
            "name": "FINISH_POCKET_WALLS",
            "attributes": [
              { "title": "TOOL_NUMBER", "integer": 4 },
              { "title": "NOTE", "null": true }
            ]
          },
          {
            "name": "ROUGH_CONTOUR",
            "attributes": [
              { "title": "DESC1", "string": "ROUGH CONTOUR Z-2.0 STEP" },
              { "title": "TOOL_NUMBER", "integer": 2 },
              { "title": "TOOL_DIAMETER", "real": 20.0 }
            ]
          },
          { "name": "FINISH_CONTOUR" }
        ]
      },
      {
        "name": "PROGRAM_OP20",
        "attributes": [
          { "title": "DESC1", "string": "ОП20 СВЕРЛЕНИЕ" },
          { "title": "MACHINE", "reference": "DMU50" }
        ],
        "members": [
          {
            "name": "SPOT_DRILL",
            "attributes": [
              { "title": "DESC1", "string": "ЦЕНТРОВКА D10x90" },
              { "title": "TOOL_NUMBER", "integer": 7 }
            ]
          },
          {
            "name": "DRILL_HOLES",
            "attributes": [
              { "title": "DESC1", "string": "СВЕРЛЕНИЕ 4 ОТВ. D8.5 Z-20" },
              { "title": "TOOL_NUMBER", "integer": 8 },
              { "title": "DEPTH", "real": 20.0 },
              { "title": "NOTE", "null": true }
            ]
          },
          {
            "name": "TAP_HOLES",
            "attributes": [
              { "title": "DESC1", "string": "РЕЗЬБА M10x1.5" },
              { "title": "TOOL_NUMBER", "integer": 9 }
            ]
          },
          {
            "name": "CHAMFER_EDGES",
            "attributes": [
              { "title": "DESC1", "string": "ФАСКА 0.5x45" },
              { "title": "TOOL_NUMBER", "integer": 10 }
            ]
          }
        ]
      },
      {
        "name": "PROGRAM_OP30",
        "members": [
          {
            "name": "FINISH_SLOT",
            "attributes": [
              { "title": "DESC1", "string": "FINISH SLOT 12H7" },
              { "title": "TOOL_NUMBER", "integer": 11 }
            ]
          },
          { "name": "DEBURR_CONTOUR" }
        ]
      }
    ]
  }
}
)json";
