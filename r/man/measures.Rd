\name{volume}
\alias{volume}
\alias{volume.quorvel_region}
\alias{volume.quorvel_regions}
\alias{barycenter}
\alias{barycenter.quorvel_region}
\alias{barycenter.quorvel_regions}
\alias{contains}
\alias{contains.quorvel_region}
\alias{contains.quorvel_regions}
\alias{distinct_vertices}
\alias{distinct_vertices.quorvel_region}
\title{Measures of a trimmed region}
\description{
The volume (area in the plane) or surface, the barycenter, the distinct
vertices of a region, and which points it contains; all are computed by the
library from the region's facets and vertices.
}
\usage{
volume(region, ...)
\method{volume}{quorvel_region}(region, surface = FALSE, ...)
barycenter(region, ...)
contains(region, points, ...)
\method{contains}{quorvel_region}(region, points, tolerance = 1e-6, ...)
distinct_vertices(region, ...)
}
\arguments{
  \item{region}{a region (or regions) from \code{\link{trimmed_region}}.}
  \item{surface}{give the sum of the facets' (d-1)-volumes (the perimeter in
    the plane) instead of the volume.}
  \item{points}{a numeric matrix or data frame with the region's d columns,
    or a vector of d coordinates per point.}
  \item{tolerance}{a point is contained when
    \eqn{normal \cdot p \le constant + tolerance \times scale}{normal . p <= constant + tolerance * scale}
    for every facet, where scale is the largest coordinate range of the
    data.}
  \item{...}{ignored.}
}
\value{
\code{volume}: a number (one per region for several). \code{barycenter}: a
named vector (a matrix, one row per region). \code{contains}: a logical
vector, one value per point (a matrix, one column per region).
\code{distinct_vertices}: a matrix of corners.
A single-point region has volume 0 and the point as barycenter.
}
\examples{
r <- trimmed_region(trees[, 1:2], alpha = 0.3)
volume(r)
volume(r, surface = TRUE)
barycenter(r)
contains(r, rbind(barycenter(r), c(20, 60)))
}
