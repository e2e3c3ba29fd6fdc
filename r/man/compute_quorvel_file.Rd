\name{compute_quorvel_file}
\alias{compute_quorvel_file}
\title{Run the library's file entry point on a data file}
\description{
Calls the library's entry point \code{ComputeQuorvel} on a data file exactly
as a host program does: with the file name, the directory with its trailing
separator and the selection flag, all by address. The library reads the file
and writes its result files (\file{TRegion.dat}, \file{TRegion_vertices.dat},
...) next to it.
}
\usage{
compute_quorvel_file(file, flag = 1L)
}
\arguments{
  \item{file}{the path of a data file in the library's input format: the
    notion, then alpha, d and n, the n weights for \code{"general"}, and the
    points.}
  \item{flag}{the selection flag of the \dQuote{bound} files: 1 selects the
    facets whose first three normal coordinates are all \eqn{\ge 0}{>= 0},
    -1 those with all \eqn{\le 0}{<= 0}, any other value none; 1 by default,
    as the command line's \code{--flag}.}
}
\value{The paths of the result files the call wrote, invisibly.}
\details{
The entry point can also be called directly with \code{.C} on the package's
shared library, for code written for it; see the example.
}
\examples{
dir <- tempfile("quorvel-")
dir.create(dir)
file.copy(system.file("extdata", "zonoid_2d.dat", package = "quorvel"), dir)
written <- compute_quorvel_file(file.path(dir, "zonoid_2d.dat"), flag = 1)
basename(written)
readLines(file.path(dir, "TRegion.dat"), n = 3)

# The same call through dyn.load and .C on the installed shared library:
library(quorvel)
dll <- getLoadedDLLs()[["quorvel"]][["path"]]
dyn.load(dll)
invisible(.C("ComputeQuorvel", "zonoid_2d.dat", paste0(dir, "/"), 0L,
             PACKAGE = "quorvel"))
readLines(file.path(dir, "TRegion.dat"), n = 3)
unlink(dir, recursive = TRUE)
}
