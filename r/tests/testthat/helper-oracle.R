# Independent facts about trimmed regions, for the tests: the notions'
# weights from their closed forms, and the support function (the region's
# farthest point in direction u is the weighted sum of the points sorted by
# their projection on u).

# The library then sets weights below 1/(100 n) to 0 and divides by the sum.
notion_weights <- function(notion, n, alpha, weights = NULL) {
    i <- 0:(n - 1)
    w <- switch(notion,
           zonoid = {
               x <- n * alpha
               f <- floor(x)
               k <- n - f - 1
               ifelse(i < k, 0, ifelse(i == k, (x - f) / x, 1 / x))
           },
           ECH = {
               m <- floor(1 / alpha + 1e-9)
               choose(i, m - 1) / choose(n, m)
           },
           "ECH*" = ((i + 1)^(1 / alpha) - i^(1 / alpha)) / n^(1 / alpha),
           geometrical = alpha^(n - 1 - i) * (1 - alpha) / (1 - alpha^n),
           general = weights / sum(weights))
    w[w < 1 / (100 * n)] <- 0
    w / sum(w)
}

# The support function h(u) = max over the region of u . x, for each row u of
# `directions`.
support <- function(data, weights, directions) {
    apply(directions, 1, function(u) {
        projection <- drop(data %*% u)
        sum(weights * sort(projection))
    })
}

spread <- function(data) max(apply(data, 2, function(column) diff(range(column))))

# Every facet's hyperplane supports the region (its offset is -h(normal)),
# and every vertex lies in every facet's half-space.
expect_region_supported <- function(region, weights, tolerance = 2e-5) {
    scale <- spread(region$data)
    d <- region$d
    normals <- region$facets[, seq_len(d), drop = FALSE]
    expect_equal(sqrt(rowSums(normals^2)), rep(1, nrow(normals)), tolerance = 1e-6)
    h <- support(region$data, weights, normals)
    expect_lt(max(abs(h + region$facets[, d + 1])), tolerance * scale)
    corners <- region$distinct_vertices
    slack <- corners %*% t(normals) + matrix(region$facets[, d + 1], nrow(corners), nrow(normals), byrow = TRUE)
    expect_lt(max(slack), tolerance * scale)
    off <- vapply(seq_len(nrow(normals)), function(f) {
        max(abs(region$vertices[[f]] %*% normals[f, ] + region$facets[f, d + 1]))
    }, numeric(1))
    expect_lt(max(off), tolerance * scale)
}

# The bundled example files: notion, alpha, d, n, weights for "general", points.
read_example <- function(path) {
    tokens <- scan(path, what = "", quiet = TRUE)
    notion <- tokens[1]
    numbers <- as.numeric(tokens[-1])
    alpha <- numbers[1]
    d <- as.integer(numbers[2])
    n <- as.integer(numbers[3])
    rest <- numbers[-(1:3)]
    weights <- NULL
    if (notion == "general") {
        weights <- rest[seq_len(n)]
        rest <- rest[-seq_len(n)]
    }
    list(notion = notion, alpha = alpha, points = matrix(rest, ncol = d, byrow = TRUE), weights = weights)
}

example_files <- function() {
    sort(list.files(system.file("extdata", package = "quorvel"), pattern = "\\.dat$", full.names = TRUE))
}
