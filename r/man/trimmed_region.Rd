\name{trimmed_region}
\alias{trimmed_region}
\alias{quorvel_notions}
\title{Weighted-mean trimmed regions of multivariate data}
\description{
Computes the trimmed region of the rows of \code{x} for a weight notion and
one or more trimming parameters \code{alpha}: its facets, the vertices of every
facet, its distinct vertices, volume and barycenter.
}
\usage{
trimmed_region(x, notion = "zonoid", alpha = 0.2, weights = NULL, data = NULL,
               na.action = NULL, progress = FALSE, memory_limit = NULL, threads = 0L)
quorvel_notions()
}
\arguments{
  \item{x}{a numeric matrix or data frame, one point per row (n rows, d
    columns, named or not), or a one-sided formula of columns of \code{data}
    (\code{~ Girth + Height}). Rows with \code{NA} are refused unless
    \code{na.action} drops them; the data need at least d + 1 rows that span
    d dimensions.}
  \item{notion}{the weight notion: \code{"zonoid"}, \code{"ECH"},
    \code{"ECH*"}, \code{"geometrical"} or \code{"general"} (matched without
    regard to case). With \code{weights} and no \code{notion},
    \code{"general"}.}
  \item{alpha}{the trimming parameter, one value or several:
    \eqn{0 < \alpha \le 1}{0 < alpha <= 1} (\eqn{0 < \alpha < 1}{0 < alpha < 1}
    for \code{"geometrical"}). Smaller values give larger regions for the
    zonoid and ECH notions; \code{alpha = 1} gives the single point at the
    mean. Not used by \code{"general"}.}
  \item{weights}{for \code{"general"}: n non-negative weights, not all 0, for
    the positions of the points sorted by their projection on a direction
    (non-decreasing weights give a convex region); they are divided by their
    sum.}
  \item{data}{for a formula: the data frame that holds its columns.}
  \item{na.action}{a function such as \code{na.omit} applied to the data
    first (to the model frame of a formula); \code{NULL} refuses missing
    values.}
  \item{progress}{\code{TRUE} draws the phase and its count on the console
    about once a second while the computation runs.}
  \item{memory_limit}{the bytes the computation may take: a number, a size
    such as \code{"500M"} or \code{"8G"}, or \code{"none"}; \code{NULL} gives
    nine tenths of the memory available as it starts. A region that needs
    more is an error, and the session goes on.}
  \item{threads}{0 for the sequential walks, 1 to 256 for the
    double-precision walk on that many threads (the region is the same for
    any number).}
}
\details{
The region of weights \eqn{w_1 \le \dots \le w_n}{w_1 <= ... <= w_n} is the
convex hull of the points \eqn{\sum_i w_i x_{(i)}}{sum_i w_i x_(i)} over all
orderings of the data; in direction \eqn{u} its farthest point is that sum
with the points sorted by ascending projection on \eqn{u}. Coordinates,
weights and alpha are taken in single precision, as the library computes.

A long computation can be interrupted with Ctrl-C (the library checks for an
interrupt every 256 facets of its walk); it then stops, frees what it held and
R is interrupted as usual.
}
\value{
For one \code{alpha}, an object of class \code{"quorvel_region"}, a list with
  \item{facets}{a matrix with one row per facet: the unit normal (columns named
    after the columns of \code{x}) and \code{offset}, so that the region is
    \eqn{\{x : normal \cdot x + offset \le 0\}}{{x : normal . x + offset <= 0}}
    for every row, as scipy writes halfspaces.}
  \item{vertices}{a list with one matrix per facet: its vertices (in 2 and 3
    dimensions in order around the facet).}
  \item{polygonal}{for each facet in 3 dimensions, whether it has four or six
    corners in order.}
  \item{distinct_vertices}{the region's corners, each once.}
  \item{facet_corners}{for each facet, the rows of \code{distinct_vertices}
    that are its corners.}
  \item{volume, surface, barycenter}{the d-dimensional volume, the sum of
    the facets' (d-1)-volumes, and the barycenter of the region as a solid.}
  \item{outcome, outcome_message}{the library's outcome code and its meaning:
    0 computed, 12 computed by the robust walk, 5 a single point.}
  \item{notion, alpha, weights, n, d}{what the region was computed for.}
  \item{mean}{the mean of the data.}
  \item{walk_seconds, first_facet_seconds}{the time of the walk, and to its
    first facet.}
  \item{data}{the points as a double matrix.}
  \item{handle}{the library's handle of the region (for \code{in_region}).}
For several values of \code{alpha}, a list of such regions of class
\code{"quorvel_regions"}.

When the library finds no region (for example for data in a lower-dimensional
subspace) the error has class \code{"quorvel_error"} and carries the outcome
code in \code{$outcome}.
}
\seealso{\code{\link{plot.quorvel_region}}, \code{\link{region_volume}},
  \code{\link{in_region}}, \code{\link{compute_quorvel_file}}}
\examples{
r <- trimmed_region(trees[, 1:2], alpha = 0.3)
r
head(r$facets)
region_volume(r)
barycenter(r)
trimmed_region(~ Ozone + Temp, data = airquality, na.action = na.omit, alpha = 0.3)

nested <- trimmed_region(trees[, 1:2], alpha = c(0.1, 0.3, 0.6))
summary(nested)

# Other notions, and general weights
trimmed_region(faithful, notion = "ECH*", alpha = 0.5)
trimmed_region(trees[, 1:2], weights = seq_len(nrow(trees)))
}
\keyword{multivariate}
