\name{quorvel_region-methods}
\alias{print.quorvel_region}
\alias{print.quorvel_regions}
\alias{summary.quorvel_region}
\alias{summary.quorvel_regions}
\alias{print.summary.quorvel_region}
\alias{print.summary.quorvel_regions}
\alias{as.data.frame.quorvel_region}
\alias{as.data.frame.quorvel_regions}
\alias{[.quorvel_regions}
\title{Printing, summaries and tables of trimmed regions}
\description{
\code{print} and \code{summary} describe a region (its facets, vertices,
volume and barycenter); \code{as.data.frame} gives one row per facet.
}
\usage{
\method{print}{quorvel_region}(x, ...)
\method{print}{quorvel_regions}(x, ...)
\method{summary}{quorvel_region}(object, ...)
\method{summary}{quorvel_regions}(object, ...)
\method{as.data.frame}{quorvel_region}(x, row.names = NULL, optional = FALSE, ...)
\method{as.data.frame}{quorvel_regions}(x, row.names = NULL, optional = FALSE, ...)
\method{[}{quorvel_regions}(x, i)
}
\arguments{
  \item{x, object}{a region from \code{\link{trimmed_region}}.}
  \item{row.names, optional}{as for \code{\link{as.data.frame}}.}
  \item{i}{which regions to keep.}
  \item{...}{passed on or ignored.}
}
\value{
\code{as.data.frame}: the facets' normals, \code{constant}
(\eqn{normal \cdot x \le constant}{normal . x <= constant}), the number of
\code{vertices} of each facet and \code{polygonal}; for several regions a
first column \code{alpha}. \code{summary}: an object that prints the counts,
the volume (area in the plane), the surface and the barycenter.
}
\examples{
r <- trimmed_region(trees[, 1:2], alpha = c(0.1, 0.3))
summary(r)
head(as.data.frame(r[[1]]))
}
