#pragma once
#include <string>
#include <vector>
#include "quorvel/data_file.h"
#include "quorvel/point.h"
#include "quorvel/export.h"

class ResultAg;

// What the last Receive met besides the values it stored, so that the entry
// point can refuse a run on a file that was not read whole and clean.
struct ReceiveStatus {
    bool fileOpened = false;      // the data file could be opened
    bool endedEarly = false;      // the data ended before every declared value was read
    bool malformedToken = false;  // a token did not have the form of the value expected
    bool countTooLarge = false;   // a declared count the rest of the file cannot hold
    bool countRefused = false;    // a negative count, refused by the array allocation
    bool outOfMemory = false;     // memory ran out while reading

    // True when every declared value was read from the file.
    bool Complete() const {
        return fileOpened && !endedEarly && !malformedToken && !countTooLarge && !countRefused && !outOfMemory;
    }
};

// The input of a run, as read from the data file.
class QUORVEL_API InputAg {
public:
    // The longest token the reader takes, far beyond any number's text; a
    // longer one is malformed and is not read into memory.
    static constexpr int kMaxTokenLength = quorvel::kDataFileMaxToken;

    int dimension = 3;
    std::vector<Point> points;
    Point centre{3};
    std::string notion;
    float alpha = 1.0f;
    int pointCount = 0;
    std::vector<float> weights;

    // Filled by Receive.
    ReceiveStatus readStatus;

    // Reads the data file dirPath + fileName into the record; 0 when the
    // reading ran to its end, -1 when a count could not be allocated or
    // cannot possibly be held by the file. A pipe or other file of unknown
    // size is read as its values arrive.
    int Receive(const char* fileName, const char* dirPath);

    // Builds the engine, runs the walk and the vertex routine, and copies the
    // facets into result. Returns the engine's outcome.
    int StartComputing(ResultAg* result);
};
