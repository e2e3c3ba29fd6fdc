#pragma once
#include <string>
#include <vector>
#include "quorvel/point.h"

class ResultAg;

// The input of a run, as read from the data file.
class InputAg {
public:
    int dimension = 3;
    std::vector<Point> points;
    Point centre{3};
    std::string notion;
    float alpha = 1.0f;
    int pointCount = 0;
    std::vector<float> weights;

    // Reads the data file dirPath + fileName into the record; 0 when the
    // reading ran to its end, -1 when a count could not be allocated or
    // cannot possibly be held by the file.
    int Receive(const char* fileName, const char* dirPath);

    // Builds the engine, runs the walk and the vertex routine, and copies the
    // facets into result. Returns the engine's outcome.
    int StartComputing(ResultAg* result);
};
