\name{depth}
\alias{depth}
\title{Depth of points, and membership in one trimmed region}
\description{
The depth of each point of \code{x} in \code{data}: the largest alpha whose
trimmed region of the notion holds it (0 outside the convex hull of the
data, 1 at their mean; \code{"ECH"} depths are 1/m). With \code{alpha}, 1 for
the points in that region and 0 for the others; \code{"general"} weights
give membership in their one region. The region is not listed: each value is
found by linear programs and certified before it is returned (a weighting of
the data points that reproduces the point, and a direction in which it lies
beyond the support function of every region of larger alpha). Zonoid
depths are exact to double rounding, \code{"ECH*"} and \code{"geometrical"}
depths within 1e-9 below the true depth of the data as given (their lower
level is decided in exact arithmetic). The argument order is that of
ddalpha's depth functions; \code{x} may also be a one-sided formula of the
columns of \code{data}, as for \code{\link{trimmed_region}}.
}
\usage{
depth(x, data, notion = "zonoid", alpha = NULL, weights = NULL, threads = 1L, points = NULL,
      na.action = NULL)
}
\arguments{
  \item{x}{the query points: a numeric matrix or data frame with the columns of \code{data}, or one point as a vector;
    or a one-sided formula (\code{~ Girth + Height}) of the columns of \code{data}.}
  \item{data}{the data: a numeric matrix or data frame, one point per row (a data frame with a formula).}
  \item{notion}{\code{"zonoid"}, \code{"ECH"}, \code{"ECH*"}, \code{"geometrical"} or \code{"general"}.}
  \item{alpha}{\code{NULL} for depth, or the alpha of the region to test membership in.}
  \item{weights}{for \code{"general"}: one weight per row of \code{data}.}
  \item{threads}{the number of threads over the query points.}
  \item{points}{with a formula: the query points, a data frame with the formula's columns or a matrix of as
    many columns; \code{NULL} for the rows of \code{data}.}
  \item{na.action}{with a formula: \code{NULL} refuses missing values; \code{na.omit} drops incomplete rows of
    \code{data} and \code{points}.}
}
\value{A numeric vector with one value per row of \code{x}; \code{NA}, with a warning, for a point whose certificate failed.}
\examples{
depth(trees[1:5, 1:2], trees[, 1:2])
depth(colMeans(trees[, 1:2]), trees[, 1:2], "ECH")
depth(trees[, 1:2], trees[, 1:2], "zonoid", alpha = 0.3)
depth(~ Girth + Height, data = trees, notion = "ECH*")
depth(~ Ozone + Temp, data = airquality, points = data.frame(Ozone = 40, Temp = 80), na.action = na.omit)
}
